// open_url over posix_spawnp, with the child reaped by a detached thread so it never lingers as a
// zombie while the game runs.
#include "platform/open_url.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {
namespace {

constexpr std::size_t kMaxUrlBytes = 8 * 1024;
constexpr std::string_view kOpenableSchemes[] = {"http", "https", "mailto"};

std::mutex g_launcher_mutex;
ProgramLauncher g_launcher;  // empty: the real one

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter_or_digit(char c) {
    return (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z') || is_ascii_digit(c);
}

// A host name: letters, digits, '-' and '.', with at least one letter or digit. A byte past ASCII
// counts as a letter: an international name comes in UTF-8, and the browser, not the opener,
// judges its letters.
bool is_host_name(std::string_view host) {
    bool has_letter_or_digit = false;
    for (char c : host) {
        const bool beyond_ascii = static_cast<unsigned char>(c) >= 0x80;
        if (is_ascii_letter_or_digit(c) || beyond_ascii) has_letter_or_digit = true;
        else if (c != '-' && c != '.') return false;
    }
    return has_letter_or_digit;
}

// What stands between an IPv6 address's brackets, judged by the system's own address parser rather
// than by a second reading of the notation here. It takes no zone after '%': a zone names a network
// interface of one machine, which no address shipped beside the game can know.
bool is_ipv6_address(std::string_view text) {
    const std::string terminated(text);
    in6_addr unused{};
    return ::inet_pton(AF_INET6, terminated.c_str(), &unused) == 1;
}

// What may follow a host: nothing, or ':' and a port of digits, no larger than the largest port
// there is. A ':' with no digits after it leaves the scheme's own port, as a browser reads it.
bool is_port_or_nothing(std::string_view after_host) {
    if (after_host.empty()) return true;
    if (after_host.front() != ':') return false;
    std::string_view port = after_host.substr(1);
    if (!std::all_of(port.begin(), port.end(), is_ascii_digit)) return false;
    port.remove_prefix(std::min(port.find_first_not_of('0'), port.size()));
    // Digit strings of one length compare as their numbers do.
    return port.size() < 5 || (port.size() == 5 && port <= "65535");
}

// Whether what follows a web address's "http:" or "https:" names a host: "//", then an authority
// whose host, without a user before an '@', is a host name or an IPv6 address in brackets, with
// at most a port after it. Without one the browser has no page to go to, and some turn the rest
// into a search or a local file.
bool names_a_host(std::string_view after_scheme) {
    if (after_scheme.substr(0, 2) != "//") return false;
    std::string_view authority = after_scheme.substr(2);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // A user and password before the host are no host.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (!authority.starts_with('[')) {
        const std::size_t colon = std::min(authority.find(':'), authority.size());
        return is_host_name(authority.substr(0, colon)) && is_port_or_nothing(authority.substr(colon));
    }
    // An IPv6 address in brackets holds colons of its own.
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    return is_ipv6_address(authority.substr(1, close - 1)) && is_port_or_nothing(authority.substr(close + 1));
}

}  // namespace

bool launch_detached(const std::vector<std::string>& argv, int* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = EINVAL;
        return false;
    }
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    // The program starts with no signal blocked, whatever this thread keeps out (the termination
    // signals, while the lock's holder listens), or a browser it opens would never end on them; and
    // with every signal's default action, as a signal this process ignores (SIGPIPE) stays ignored
    // across exec, and a program that expects to end on a closed pipe would write on for ever.
    posix_spawnattr_t attributes;
    if (const int failed = posix_spawnattr_init(&attributes); failed != 0) {
        if (error) *error = failed;
        return false;
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, arguments[0], nullptr, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        if (error) *error = failed;
        return false;
    }
    std::thread([child] {
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool is_openable_url(std::string_view address) {
    if (address.empty() || address.size() > kMaxUrlBytes) return false;
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon + 1 == address.size()) return false;
    std::string scheme(address.substr(0, colon));
    for (char& c : scheme) c = ascii_lower(c);
    for (std::string_view openable : kOpenableSchemes) {
        // The scheme starts the address, so it can never be read as an option of xdg-open.
        if (scheme != openable) continue;
        return scheme == "mailto" || names_a_host(address.substr(colon + 1));
    }
    return false;
}

bool open_url(const std::string& address) {
    if (!is_openable_url(address)) return false;
    ProgramLauncher launcher;
    {
        std::lock_guard lock(g_launcher_mutex);
        launcher = g_launcher;
    }
    const std::vector<std::string> argv{"xdg-open", address};
    return launcher ? launcher(argv) : launch_detached(argv);
}

void set_url_launcher_for_tests(ProgramLauncher launcher) {
    std::lock_guard lock(g_launcher_mutex);
    g_launcher = std::move(launcher);
}

}  // namespace platform
