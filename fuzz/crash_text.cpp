// links: zarvok_engine_app
// The crash report file as report mode reads it back (crash.txt in the per-user folder, which
// anything may have written): a file taken as a report has a well-formed title and goes into the
// upload request whole, with a Content-Length that counts the body exactly.
#include <cstdio>
#include <string>

#include "engine/app/crash_report.hpp"
#include "engine/app/crash_upload.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = zarvok_fuzz::as_text(data, size);
    Lyra::CrashReportText report;
    if (!Lyra::CrashCatcher::ParseCrashText(bytes, report)) return 0;

    unsigned section = 0, offset = 0;
    char rest = 0;
    if (report.title.size() != 26 ||
        std::sscanf(report.title.c_str(), "Exception at %4X:%8X%c", &section, &offset, &rest) != 2)
        zarvok_fuzz::fail("a malformed title: " + report.title);
    if (bytes.compare(0, report.text.size(), report.text) != 0 || bytes.size() - report.text.size() > 1)
        zarvok_fuzz::fail("the report text is not the file's bytes");

    Lyra::CrashReportForm form;
    form.errorTitle = report.title;
    form.errorText = report.text;
    const std::string request = Lyra::BuildCrashReportRequest(form, "reports.example");
    const std::size_t bodyStart = request.find("\r\n\r\n");
    const std::size_t lengthAt = request.find("Content-Length: ");
    if (bodyStart == std::string::npos || lengthAt == std::string::npos ||
        std::stoul(request.substr(lengthAt + 16)) != request.size() - bodyStart - 4)
        zarvok_fuzz::fail("the request's length does not count its body");
    return 0;
}
