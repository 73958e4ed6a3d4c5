// Conversions of configuration texts. boost::lexical_cast gives the strict whole-text reading and
// the shortest float text that reads back exactly; every failure goes through the raise point.
#include "lyra/config_attribute.hpp"

#include <boost/lexical_cast.hpp>

#include <stdexcept>

#include "lyra/raise.hpp"

namespace tolva::lyra {
namespace {

// Turns configuration texts into values and values into texts. Numeric reads go through convert(),
// which replaces boost's exception with the raise point, using the function name and message of
// the calling operator; writes go through the config_text() overloads. The text is the only state,
// so each read parses it again and a bad text fails when it is read, not when it is assigned. The
// raise call must not return, as no value follows it.
template <typename T>
T convert(const std::string& text, const char* function, const char* message) {
    try {
        return boost::lexical_cast<T>(text);
    } catch (const boost::bad_lexical_cast&) {
        raise_domain_error_(__FILE__, __LINE__, function, message);
    }
}

}  // namespace

ConfigAttribute::operator int() const {
    // Out-of-range numbers fail as well: "2147483648" is refused, not wrapped.
    return convert<int>(text_, "tolva::lyra::ConfigAttribute::operator int", "Cannot convert value to Int");
}

ConfigAttribute::operator unsigned int() const {
    static const char* const function = "tolva::lyra::ConfigAttribute::operator unsigned int";
    static const char* const message = "Cannot convert value to UInt";
    // lexical_cast reads "-1" as 4294967295; a negative setting is an error, not a huge one.
    if (!text_.empty() && text_[0] == '-') raise_domain_error_(__FILE__, __LINE__, function, message);
    // Testing only the first character above is enough, because lexical_cast does not skip spaces
    // and refuses " -1" itself.
    return convert<unsigned int>(text_, function, message);
}

ConfigAttribute::operator float() const {
    return convert<float>(text_, "tolva::lyra::ConfigAttribute::operator float",
                          "Cannot convert value to float");
}

ConfigAttribute::operator bool() const {
    // Case matters, so "True" fails. A "1" reads as true, but assigning that bool back stores
    // "true".
    if (text_ == "true" || text_ == "1") return true;
    if (text_ == "false" || text_ == "0") return false;
    raise_domain_error_(__FILE__, __LINE__, "tolva::lyra::ConfigAttribute::operator bool",
                        "Cannot convert value to bool");
}

std::string config_text(int value) { return std::to_string(value); }
std::string config_text(unsigned int value) { return std::to_string(value); }
std::string config_text(bool value) { return value ? "true" : "false"; }

std::string config_text(float value) {
    try {
        // std::to_string would keep six decimals, turning 1e-7f into "0.000000", which reads back
        // as zero.
        return boost::lexical_cast<std::string>(value);
    } catch (const boost::bad_lexical_cast&) {
        raise_domain_error_(__FILE__, __LINE__, "tolva::lyra::ConfigAttribute::operator =",
                            "Cannot convert value to string");
    }
}

ConfigAttribute& ConfigAttribute::operator=(int value) {
    text_ = config_text(value);
    return *this;
}
ConfigAttribute& ConfigAttribute::operator=(unsigned int value) {
    text_ = config_text(value);
    return *this;
}
ConfigAttribute& ConfigAttribute::operator=(float value) {
    text_ = config_text(value);
    return *this;
}
ConfigAttribute& ConfigAttribute::operator=(bool value) {
    text_ = config_text(value);
    return *this;
}
ConfigAttribute& ConfigAttribute::operator=(const std::string& text) {
    text_ = text;
    return *this;
}
// Without this overload a string literal would choose the bool one, since pointer to bool ranks
// above a conversion to std::string, and "abc" would be stored as "true". Null becomes the empty
// text.
ConfigAttribute& ConfigAttribute::operator=(const char* text) {
    text_ = text ? text : "";
    return *this;
}

}  // namespace tolva::lyra
