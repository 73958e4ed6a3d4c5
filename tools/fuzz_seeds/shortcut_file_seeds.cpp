// Shortcut files as a desktop writes them beside a program: a page, a page on a bracketed address
// with a port, an address without a host, a script the game must never open, and a one-line file
// behind the byte-order mark an editor may write.
#include "seeds.hpp"

ZARVOK_SEEDS(shortcut_file) {
    seeds.add("page.url", "[InternetShortcut]\r\nURL=https://example.org/zarvok\r\n");
    seeds.add("ipv6-first-line.url", "url = HTTP://[::1]:8080/a?b#c\nURL=https://second.example/\n");
    seeds.add("no-host.url", "[InternetShortcut]\nURL=http://\n");
    seeds.add("script.url", "[InternetShortcut]\nURL=javascript:alert(1)\n");
    seeds.add("byte-order-mark.url", "\xEF\xBB\xBFURL=https://example.org/zarvok\r\n");
}
