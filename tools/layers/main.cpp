// kvr_layers: checks that the code stands in its layers and draws them.
//
//   kvr_layers --dot GRAPH.dot --src DIR [--doc FILE] [--write-doc]
//
// GRAPH.dot is CMake's --graphviz output for the project. Findings: a cycle
// among the project's libraries, a library linking one of a higher layer, a
// file including a folder of a higher layer, SDL, curl or socket headers
// outside platform/ and tools/. The picture (each layer with its libraries and
// what they link directly, links implied by others left out) is printed; with
// --doc it must match the one between the markers in FILE (--write-doc puts
// it there). Exit status 1 on any finding, 2 on bad arguments or input it cannot read.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folders from the bottom up; a folder may include itself and those below.
struct Layer {
    const char* folder;
    const char* owns;
};
const Layer kLayers[] = {
    {"platform", "SDL, curl and sockets behind our own interfaces; the headless and SDL backends"},
    {"state", "records, content tables, generators, item and shop operations"},
    {"registry", "Sysinfo, SpArr, Img, the save keys, the input lock, button handlers, dialog motion"},
    {"screens", "the factory, every screen's construction, the game screen view, cards, pop-ups, effects"},
    {"online", "the maker's web server, the town chat"},
    {"menus", "start menu, story, party builder, settings, yes/no dialog, version notice"},
    {"town", "the town's keepers and rewards"},
    {"bag", "the bag screen with its shop and forge pages"},
    {"play", "the HUD, touch routing, the turn, combat, runes, level entry, pickers"},
    {"shell", "host, world, start-up chain, replays, the executable"},
    {"tools", "asset generator, developer programs"},
};
constexpr int kLayerCount = static_cast<int>(std::size(kLayers));

int rankOf(const std::string& folder) {
    for (int i = 0; i < kLayerCount; ++i)
        if (folder == kLayers[i].folder) return i;
    return -1;
}

// The folder of one of the project's own targets; empty for others.
std::string folderOfTarget(const std::string& name) {
    static const std::map<std::string, std::string> special = {{"kvr_maker_server", "online"}, {"kelvoran", "shell"}};
    if (auto it = special.find(name); it != special.end()) return it->second;
    if (name.rfind("kvr_", 0) != 0) return {};
    std::string rest = name.substr(4);
    if (rankOf(rest) >= 0) return rest;
    return "tools"; // the developer programs, the generator and what they share
}

struct Graph {
    std::map<std::string, std::set<std::string>> links;   // own target -> own targets
    std::map<std::string, std::set<std::string>> outside; // own target -> other libraries
};

bool readGraph(const fs::path& dot, Graph& g) {
    std::ifstream in(dot);
    if (!in) return false;
    const std::regex node(R"re(^\s*"(node\d+)" \[ label = "([^"]+)")re");
    const std::regex edge(R"re(^\s*"(node\d+)" -> "(node\d+)")re");
    std::map<std::string, std::string> label;
    std::vector<std::pair<std::string, std::string>> edges;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, edge)) edges.emplace_back(m[1], m[2]);
        else if (std::regex_search(line, m, node)) label[m[1]] = m[2];
    }
    for (const auto& [id, name] : label)
        if (!folderOfTarget(name).empty()) g.links[name];
    for (const auto& [from, to] : edges) {
        const std::string& a = label[from];
        const std::string& b = label[to];
        if (folderOfTarget(a).empty()) continue;
        if (folderOfTarget(b).empty()) g.outside[a].insert(fs::path(b).filename().string());
        else g.links[a].insert(b);
    }
    return !g.links.empty();
}

// Every cycle's members, found by depth-first search.
std::vector<std::string> cycles(const Graph& g) {
    std::map<std::string, int> state; // 0 new, 1 on the path, 2 done
    std::vector<std::string> path, found;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        state[v] = 1;
        path.push_back(v);
        for (const std::string& w : g.links.at(v)) {
            if (state[w] == 1) {
                auto from = std::find(path.begin(), path.end(), w);
                std::string c;
                for (auto it = from; it != path.end(); ++it) c += *it + " -> ";
                found.push_back(c + w);
            } else if (state[w] == 0) {
                visit(w);
            }
        }
        path.pop_back();
        state[v] = 2;
    };
    for (const auto& [v, _] : g.links)
        if (state[v] == 0) visit(v);
    return found;
}

// What a target reaches through its links (itself left out).
std::set<std::string> reach(const Graph& g, const std::string& v) {
    std::set<std::string> seen;
    std::vector<std::string> todo(g.links.at(v).begin(), g.links.at(v).end());
    while (!todo.empty()) {
        const std::string w = todo.back();
        todo.pop_back();
        if (!seen.insert(w).second) continue;
        for (const std::string& x : g.links.at(w)) todo.push_back(x);
    }
    return seen;
}

std::string picture(const Graph& g) {
    std::map<int, std::vector<std::string>> byLayer;
    for (const auto& [v, _] : g.links) byLayer[rankOf(folderOfTarget(v))].push_back(v);
    std::ostringstream out;
    for (int r = kLayerCount - 1; r >= 0; --r) {
        out << kLayers[r].folder << "/  " << kLayers[r].owns << "\n";
        for (const std::string& v : byLayer[r]) {
            // Direct links that no other direct link already brings.
            std::vector<std::string> shown;
            for (const std::string& w : g.links.at(v)) {
                bool implied = false;
                for (const std::string& x : g.links.at(v))
                    if (x != w && reach(g, x).count(w)) implied = true;
                if (!implied) shown.push_back(w);
            }
            out << "    " << v;
            if (!shown.empty()) {
                out << " ->";
                for (const std::string& w : shown) out << " " << w;
            }
            if (r == 0 && g.outside.count(v)) {
                out << "  (";
                bool first = true;
                for (const std::string& o : g.outside.at(v)) out << (first ? "" : " ") << o, first = false;
                out << ")";
            }
            out << "\n";
        }
    }
    return out.str();
}

bool systemHeaderOutsidePlatform(const std::string& inc) {
    return inc.rfind("SDL", 0) == 0 || inc.rfind("curl/", 0) == 0 || inc == "sys/socket.h" ||
           inc.rfind("netinet/", 0) == 0 || inc.rfind("arpa/", 0) == 0 || inc == "netdb.h";
}

std::vector<std::string> includeFindings(const fs::path& src) {
    std::vector<std::string> found;
    const std::regex own(R"re(^\s*#\s*include\s+"([a-z_]+)/)re");
    const std::regex sys(R"re(^\s*#\s*include\s+<([^>]+)>)re");
    for (int r = 0; r < kLayerCount; ++r) {
        const fs::path dir = src / kLayers[r].folder;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            std::ifstream in(f);
            int n = 0;
            std::smatch m;
            for (std::string line; std::getline(in, line);) {
                ++n;
                const std::string where = fs::relative(f, src).string() + ":" + std::to_string(n);
                if (std::regex_search(line, m, own)) {
                    const int to = rankOf(m[1]);
                    if (to > r) found.push_back(where + ": includes " + m[1].str() + "/, a higher layer");
                } else if (std::regex_search(line, m, sys) && r != 0 && r != kLayerCount - 1 &&
                           systemHeaderOutsidePlatform(m[1])) {
                    found.push_back(where + ": includes <" + m[1].str() + ">, which only platform/ may");
                }
            }
        }
    }
    return found;
}

const std::string kBegin = "<!-- layers: begin (kvr_layers --write-doc) -->\n";
const std::string kEnd = "<!-- layers: end -->";

int run(int argc, char** argv) {
    fs::path dot, src, doc;
    bool writeDoc = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dot" && i + 1 < argc) dot = argv[++i];
        else if (a == "--src" && i + 1 < argc) src = argv[++i];
        else if (a == "--doc" && i + 1 < argc) doc = argv[++i];
        else if (a == "--write-doc") writeDoc = true;
        else {
            std::cerr << "usage: kvr_layers --dot GRAPH.dot --src DIR [--doc FILE] [--write-doc]\n";
            return 2;
        }
    }
    if (dot.empty() || src.empty()) {
        std::cerr << "kvr_layers: --dot and --src are needed\n";
        return 2;
    }
    Graph g;
    if (!readGraph(dot, g)) {
        std::cerr << "kvr_layers: no project library in " << dot << "\n";
        return 2;
    }

    std::vector<std::string> findings;
    for (const std::string& c : cycles(g)) findings.push_back("library cycle: " + c);
    for (const auto& [v, ws] : g.links)
        for (const std::string& w : ws)
            if (rankOf(folderOfTarget(w)) > rankOf(folderOfTarget(v))) {
                std::string f = "library " + v;
                f.append(" links ").append(w).append(", a higher layer");
                findings.push_back(std::move(f));
            }
    for (std::string& f : includeFindings(src)) findings.push_back(std::move(f));

    const std::string pic = findings.empty() ? picture(g) : std::string();
    if (!pic.empty()) std::cout << pic;
    if (!doc.empty() && !pic.empty()) {
        std::ifstream in(doc);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const auto b = s.find(kBegin);
        const auto e = s.find(kEnd);
        if (b == std::string::npos || e == std::string::npos || e < b) {
            findings.push_back(doc.string() + ": no layer picture between the markers");
        } else {
            const std::string block = "```\n" + pic + "```\n";
            const std::string have = s.substr(b + kBegin.size(), e - b - kBegin.size());
            if (writeDoc) {
                s.replace(b + kBegin.size(), have.size(), block);
                std::ofstream(doc) << s;
            } else if (have != block) {
                findings.push_back(doc.string() + ": the layer picture is out of date (kvr_layers --write-doc)");
            }
        }
    }
    for (const std::string& f : findings) std::cout << f << "\n";
    std::cout << findings.size() << " findings\n";
    return findings.empty() ? 0 : 1;
}

} // namespace

// A folder that cannot be walked or a regex the library refuses ends the check as bad input.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "kvr_layers: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "kvr_layers: unexpected error\n";
    }
    return 2;
}
