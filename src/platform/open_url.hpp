// Opening a web address in the user's browser or mail program through xdg-open. Only http, https
// and mailto addresses are opened: other schemes (file:, javascript:, custom handlers) could start
// local programs, so an address from a data file never gets that far.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts a program with argv[0] looked up in PATH (where it names no folder), without a shell, with
// no signal blocked and every signal at its default action, and does not wait for it (a detached
// thread reaps it). True when the program was started; else `error`, when given, is the errno.
bool launch_detached(const std::vector<std::string>& argv, int* error = nullptr);

using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// Whether the address may be opened: scheme http, https or mailto (any letter case), something after
// the ':' (for http and https "//" and a host: a name of letters, digits, '-' and '.', or an IPv6
// address in brackets as the system reads one, without a zone; then at most a port of digits, up to
// 65535), no control characters, at most 8 KiB.
bool is_openable_url(std::string_view address);

// Starts {"xdg-open", address}; false, and nothing started, for an address is_openable_url refuses
// or when xdg-open cannot be started.
bool open_url(const std::string& address);

// Test seam: the launcher open_url uses. An empty one puts back the real one, launch_detached.
void set_url_launcher_for_tests(ProgramLauncher launcher);

}  // namespace platform
