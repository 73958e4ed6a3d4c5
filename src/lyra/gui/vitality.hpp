// Liveness of controls for code that may outlive them: a VitalityInformer hands out a counted
// block that its destructor marks dead, and a ControlRef checks that block before each use (the
// input router's candidates, a control destroyed while an event is delivered).
#pragma once

namespace tolva {

class VitalityInformer {
public:
    struct Block {
        int references = 0;
        bool alive = true;
    };

    VitalityInformer() = default;
    ~VitalityInformer();
    VitalityInformer(const VitalityInformer&) = delete;
    VitalityInformer& operator=(const VitalityInformer&) = delete;

    // Made on the first request with one reference for the informer and one for the observer.
    Block* acquire_block();
    static void release_block(Block* block);
    bool has_block() const { return block_ != nullptr; }

private:
    Block* block_ = nullptr;
};

namespace lyra {
class Control;
}

class ControlRef {
public:
    ControlRef() = default;
    explicit ControlRef(lyra::Control* control);
    ControlRef(const ControlRef& other);
    ControlRef& operator=(const ControlRef& other);
    ~ControlRef();

    // The control while it lives, null afterwards.
    lyra::Control* get() const { return block_ != nullptr && block_->alive ? control_ : nullptr; }

private:
    VitalityInformer::Block* block_ = nullptr;
    lyra::Control* control_ = nullptr;
};

}  // namespace tolva
