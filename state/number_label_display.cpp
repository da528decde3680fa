// The display step of number labels: atlas pictures under the label's layer.
#include <algorithm>

#include "platform/atlas.h"
#include "state/sys_figure.h"

// Creates the label with a fixed number of zero pictures: four when len is missing, none when it
// is 0 or less. pointLabel refills these pictures but adds none, so it needs the same len as was
// given here. shown stays unset, which makes the first pointLabel call draw.
NumberLabelPtr SysFigure::buildLabel(const LabelContext& ctx, plat::Container& stage, const std::string& name, double x,
                                     const LabelY& y, std::optional<int> len, double n, const std::string& RE) {
    const int places = len.value_or(4) > 0 ? len.value_or(4) : 0;
    auto label = std::make_shared<NumberLabel>();
    label->name = name;
    label->x = x * ctx.t;
    label->y = kvr::labelY(y, ctx.t, ctx.fheight);
    stage.addChild(label);
    const std::string picture = "text0" + RE;
    for (int k = 0; k < places; ++k) {
        auto pic = std::make_shared<plat::Picture>(ctx.atlas ? ctx.atlas->texture(picture) : nullptr);
        pic->name = name;
        pic->setScale(ctx.t);
        pic->smoothing = ctx.t < 2;
        pic->x = static_cast<double>(static_cast<long long>((pic->width() - n * ctx.t) * k));
        label->addChild(pic);
        label->glyphs.push_back(pic);
    }
    return label;
}

void SysFigure::pointLabel(const LabelValue& getpoint, const LabelContext& ctx, NumberLabel& label,
                           std::optional<int> len, double ffff, const std::string& type) {
    const auto* atlas = ctx.atlas;
    auto width = [atlas](const std::string& picture) {
        if (!atlas) return 0.0;
        auto tex = atlas->texture(picture);
        return tex ? tex->width() : 0.0;
    };
    // The comparison uses the decoded value together with scale and atlas, so a change in either
    // of those redraws the label even when the number is the same.
    NumberLabel::Shown now{getpoint.value(), len, ffff, ctx.t, type, atlas};
    if (label.shown == now) return;
    label.shown = now;
    const auto layout = kvr::layoutNumber(now.value, len, ffff, type, ctx.t, width);
    // With a longer len than at build time only the leftmost glyphs get a picture: 42 over five
    // places in a three-picture label shows nothing, since those three are hidden zeros.
    const std::size_t count = std::min(layout.places.size(), label.glyphs.size());
    for (std::size_t k = 0; k < count; ++k) {
        auto& pic = label.glyphs[k];
        const auto& place = layout.places[k];
        pic->releaseTexture();
        if (atlas) pic->setTexture(atlas->texture(place.picture));
        pic->x = place.x;
        pic->visible = place.visible;
    }
}

void SysFigure::removeLabel(NumberLabel& label) {
    // Walks the label's own glyph list, which removeChild does not shorten, and that list still
    // holds each picture when dispose is called.
    for (auto& pic : label.glyphs) {
        label.removeChild(pic);
        pic->dispose();
    }
    label.glyphs.clear();
    label.shown.reset();
    label.removeFromParent();
}
