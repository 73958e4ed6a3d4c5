// The manual page zarvok.6: its options written from the command line's table, its description
// from the words --help opens with, and what the installed game keeps where, how it ends and what
// it reads from its environment.
#pragma once

#include <string>
#include <string_view>

namespace manual_page {

// The whole page. `date` (YYYY-MM-DD) is the footer's: the build gives the date of the source it
// was made from, never the day it ran, so that one source makes one page.
std::string zarvok_manual_page(std::string_view date);

}  // namespace manual_page
