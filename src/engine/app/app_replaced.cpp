// A copy that another one replaced: it was silent (stopped or hung) long enough for a later start
// to run in its place, and came back. Everything it still holds in memory (players, settings, a
// game in progress, statistics) is older than what the copy in its place wrote since, so it ends
// without running a single destructor or exit handler that would save it.
#include <cstdlib>

#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/support/debug_trace.hpp"
#include "platform/player_files.hpp"
#include "platform/single_instance.hpp"

namespace Lyra {

void LyraAppBase::EndIfReplaced(bool isLookingNow) {
    if (mInstanceLock == nullptr) return;
    const bool isReplaced = isLookingNow ? mInstanceLock->was_replaced()
                                         : mInstanceLock->status() == platform::SingleInstance::Status::replaced;
    if (!isReplaced) return;
    OutputDebugFormat(L"Another copy runs in this one's place since this one did not answer; this copy ends "
                      L"without saving\n");
    // The screen's mode is the one thing outside the files that the system does not put back.
    if (!mIsPhysWindowed && mDDInterface != nullptr) mDDInterface->RestoreDisplayMode();
    std::_Exit(0);
}

void LyraAppBase::ReleaseInstanceLock() {
    // Looked at once more first: a copy replaced by now gives the files up for good.
    if (mInstanceLock != nullptr) mInstanceLock->was_replaced();
    platform::set_player_files_look({});
    mInstanceLock.reset();
}

}  // namespace Lyra
