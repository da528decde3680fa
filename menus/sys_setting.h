#pragma once
// The settings dialog. From the start menu: the music and sound switches and
// the language; a language change restarts the game world. From the play
// screen: the two switches, home (to the start menu from the town, to the
// town from a floor), about, the book and the gift code.
#include <array>
#include <functional>
#include <string>

#include "registry/registry.h"

// What the dialog opens and stops on the play screen; connected by the world.
struct SettingHooks {
    // The book (the bestiary) and the gift code, each after the dialog has gone.
    std::function<void(SpArr&, Sysinfo&, Img&)> showbook;
    std::function<void(SpArr&, Sysinfo&, Img&)> showkey;
    // Home from the town: the play screen's HUD loop stops.
    std::function<void()> leaveplay;
};

class SysSetting {
public:
    SysSetting();
    void showsetting(SpArr& sparr, Sysinfo& info, Img& img);
    void showabout(SpArr& sparr, Sysinfo& info, Img& img);

    SettingHooks hooks;
    // The languages in cycling order.
    std::array<std::string, 2> langarr;

    enum class Form { Menu, Town, Floor };
    Form form() const { return form_; }
    int chosenLanguage() const { return lang_; }

private:
    void attach(SpArr& sparr, Sysinfo& info, Img& img);
    void detach(Img& img);
    void toggle(Sysinfo& info, Img& img, const char* key, const char* face, const char* on, const char* off);
    void cycle(Sysinfo& info, Img& img, int by);
    // Closes, then `then` runs once the dialog is hidden; a plain close releases the lock.
    enum class Exit { Plain, Home, About, Book, Key };
    void close(SpArr& sparr, Sysinfo& info, Img& img, Exit exit);
    void homeToMenu(SpArr& sparr, Sysinfo& info, Img& img);

    Form form_ = Form::Menu;
    int lang_ = 0;
    int openedLang_ = 0;
};
