// What a button tells its listener: presses with their click count, clicks, holding and hovering.
// The application object is the first listener of every engine button; all defaults do nothing
// except that a press with a click count passes on as a press of the id alone.
#pragma once

namespace Lyra {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    virtual void OnButtonDown(int id, int clickCount) {
        (void)clickCount;
        OnButtonDown(id);
    }
    virtual void OnButtonDown(int id) { (void)id; }
    // Released with the mouse over the button: the click.
    virtual void OnButtonUp(int id) { (void)id; }
    // Once per update while held with the mouse over it.
    virtual void OnButtonHeld(int id) { (void)id; }
    virtual void OnButtonHoverEnter(int id) { (void)id; }
    virtual void OnButtonHoverLeave(int id) { (void)id; }
    // (x, y) in the button's coordinates.
    virtual void OnButtonHoverMove(int id, int x, int y) {
        (void)id;
        (void)x;
        (void)y;
    }
};

}  // namespace Lyra
