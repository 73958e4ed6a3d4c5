// The counted liveness block and the checked control reference built on it.
#include "lyra/gui/vitality.hpp"

#include "lyra/gui/control.hpp"

namespace tolva {

// Lets a control pointer be tested after the control is gone. The informer and its references
// share one counted heap block; the destructor marks it dead, then drops its own reference.
// Whichever holder releases last deletes the block.
VitalityInformer::~VitalityInformer() {
    if (block_ == nullptr) return;
    block_->alive = false;
    release_block(block_);
}

VitalityInformer::Block* VitalityInformer::acquire_block() {
    if (block_ == nullptr) {
        block_ = new Block{2, true};
    } else {
        ++block_->references;
    }
    return block_;
}

void VitalityInformer::release_block(Block* block) {
    if (block != nullptr && --block->references == 0) delete block;
}

ControlRef::ControlRef(lyra::Control* control) : control_(control) {
    if (control != nullptr) block_ = control->acquire_block();
}

ControlRef::ControlRef(const ControlRef& other) : block_(other.block_), control_(other.control_) {
    if (block_ != nullptr) ++block_->references;
}

ControlRef& ControlRef::operator=(const ControlRef& other) {
    if (this == &other) return *this;
    // The new block gains its reference before the old one is released, so a block shared by both
    // sides cannot reach zero in between.
    if (other.block_ != nullptr) ++other.block_->references;
    VitalityInformer::release_block(block_);
    block_ = other.block_;
    control_ = other.control_;
    return *this;
}

ControlRef::~ControlRef() { VitalityInformer::release_block(block_); }

}  // namespace tolva
