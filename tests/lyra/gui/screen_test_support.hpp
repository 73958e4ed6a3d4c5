// What the screen tests share: a widget manager over an 800 x 600 playfield with the framework's
// screen system on it, a control that notes every event and engine call that reaches it, window
// message helpers, and small main and common skin files written for the test and installed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engine/widgets/widget_manager.hpp"
#include "lyra/gui/basic_screen.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/events.hpp"
#include "lyra/gui/screen_system.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/skin.hpp"
#include "lyra/skin_settings.hpp"
#include "platform/messages.hpp"
#include "../skin_fixture.hpp"

namespace screen_test {

using Log = std::vector<std::string>;

inline int point_lparam(int x, int y) {
    return static_cast<int>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}

// The event's class as "SelectPress", "KeyPress 65 r", "Char 1046", "Wheel -120", "Position 3,4".
inline std::string describe(tolva::lyra::events::Event& event) {
    using namespace tolva::lyra;
    if (auto* e = dynamic_cast<PositionEvent*>(&event)) {
        return "Position " + std::to_string(e->movement().x) + "," + std::to_string(e->movement().y);
    }
    if (auto* e = dynamic_cast<WheelEvent*>(&event)) return "Wheel " + std::to_string(e->delta());
    if (auto* e = dynamic_cast<KeyPressEvent*>(&event)) {
        return "KeyPress " + std::to_string(e->key_code()) + (e->is_repeat() ? " r" : "");
    }
    if (auto* e = dynamic_cast<KeyReleaseEvent*>(&event)) return "KeyRelease " + std::to_string(e->key_code());
    if (auto* e = dynamic_cast<CharEvent*>(&event)) {
        return "Char " + std::to_string(static_cast<long>(e->character())) + (e->is_repeat() ? " r" : "");
    }
    if (dynamic_cast<SelectPressEvent*>(&event)) return "SelectPress";
    if (dynamic_cast<SelectReleaseEvent*>(&event)) return "SelectRelease";
    if (dynamic_cast<OpenEvent_*>(&event)) return "Open";
    if (dynamic_cast<ContextPressEvent*>(&event)) return "ContextPress";
    if (dynamic_cast<ContextReleaseEvent*>(&event)) return "ContextRelease";
    if (dynamic_cast<ContextOpenEvent*>(&event)) return "ContextOpen";
    if (dynamic_cast<MiddlePressEvent*>(&event)) return "MiddlePress";
    if (dynamic_cast<MiddleReleaseEvent*>(&event)) return "MiddleRelease";
    return "?";
}

// Notes "name: event" for every event offered to it, and the engine calls it gets.
class RecordingControl : public tolva::lyra::Control {
public:
    RecordingControl(Log& log, std::string name, Control* parent = nullptr)
        : Control(parent, std::string()), log_(log), name_(std::move(name)) {}

    tolva::lyra::EventFilterResult wants_event(tolva::lyra::events::Event&) override { return wants; }
    tolva::lyra::EventResult on_event(tolva::lyra::events::Event& event) override {
        std::string line = name_ + ": " + describe(event);
        if (event.handler() != nullptr) line += " (taken)";
        log_.push_back(line);
        if (react) react(event);
        return handles;
    }
    void on_cursor_enter() override { log_.push_back(name_ + ": enter"); }
    void on_cursor_leave() override { log_.push_back(name_ + ": leave"); }
    void on_select_press(int x, int y) override { log_.push_back(name_ + ": press " + pos(x, y)); }
    void on_select_release(int x, int y) override { log_.push_back(name_ + ": release " + pos(x, y)); }
    void on_open(int x, int y) override { log_.push_back(name_ + ": open " + pos(x, y)); }
    void on_context_press(int x, int y) override { log_.push_back(name_ + ": context " + pos(x, y)); }

    bool wants = true;
    bool handles = false;
    std::function<void(tolva::lyra::events::Event&)> react;

private:
    static std::string pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    Log& log_;
    std::string name_;
};

// The nodes of a skin file by path ("menu/options/Drawer"), each with its attributes; written as
// nested elements under the path's first component.
class SkinTree {
public:
    void set(const std::string& node, const std::string& name, const std::string& value) { nodes_[node][name] = value; }
    bool empty() const { return nodes_.empty(); }
    std::string xml() const {
        Element root;
        for (const auto& [path, attributes] : nodes_) {
            Element* at = &root;
            std::size_t start = 0;
            while (start <= path.size()) {
                const std::size_t slash = path.find('/', start);
                const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                at = &at->children[name];
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            at->attributes = attributes;
        }
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        for (const auto& [name, element] : root.children) write(out, name, element);
        return out;
    }

private:
    struct Element {
        std::map<std::string, std::string> attributes;
        std::map<std::string, Element> children;
    };
    static void write(std::string& out, const std::string& name, const Element& element) {
        out += "<" + name;
        for (const auto& [key, value] : element.attributes) out += " " + key + "=\"" + value + "\"";
        out += ">";
        for (const auto& [child, child_element] : element.children) write(out, child, child_element);
        out += "</" + name + ">";
    }
    std::map<std::string, std::map<std::string, std::string>> nodes_;
};

// A screen system on a manager without an application of its own, in a data folder with a bare
// application (for pictures), the framework's resource manager and the two skins.
class ScreenSystemTest : public skin_test::InDataFolder {
protected:
    using Which = tolva::lyra::skin_access::Which;

    ScreenSystemTest() { manager.SetLogicalArea(Lyra::Rect(0, 0, 800, 600), Lyra::Rect(0, 0, 800, 600)); }

    void SetUp() override {
        InDataFolder::SetUp();
        app->mWidth = 800;
        app->mHeight = 600;
        tolva::lyra::set_skin_xml_path("data/skin.xml");
        tolva::lyra::set_common_skin_xml_path("data/common_skin.xml");
        tolva::lyra::set_resources_xml_path("data/resources.xml");
        tolva::lyra::set_skin_data_path("data");
        tolva::lyra::set_skin_screen_size(800, 600);
        Managers();
        install_skins();
    }
    void TearDown() override {
        manager.RemoveAllWidgets(false, false);
        InDataFolder::TearDown();
    }

    void skin_value(Which which, const std::string& node, const std::string& name, const std::string& value) {
        (which == Which::main ? main_skin : common) .set(node, name, value);
    }
    // Writes the skin files and the manifest and installs both skins anew.
    void install_skins() {
        Write("data/skin.xml", main_skin.empty() ? "<menu/>" : main_skin.xml());
        Write("data/common_skin.xml", common.empty() ? "<menu/>" : common.xml());
        Write("data/resources.xml", "<ResourceManifest>" + manifest + "</ResourceManifest>");
        tolva::lyra::create_skin(resources.get());
        tolva::lyra::create_common_skin(resources.get());
    }

    void send(unsigned int message, int wparam = 0, int lparam = 0) {
        system.handle_input_message(message, wparam, lparam);
    }
    void move(int x, int y) { send(platform::wm::kMouseMove, 0, point_lparam(x, y)); }

    SkinTree main_skin;
    SkinTree common;
    std::string manifest;
    Log log;
    Lyra::WidgetManager manager{nullptr};
    tolva::lyra::ScreenSystem system{&manager, nullptr};
};

}  // namespace screen_test
