// One configuration value held as text, with the strict conversions to and from the value types
// that tunables and user settings use (bool, int, unsigned int, float, string).
#pragma once

#include <string>

namespace tolva::lyra {

class ConfigAttribute {
public:
    ConfigAttribute() = default;
    ConfigAttribute(std::string text) : text_(std::move(text)) {}  // NOLINT: text is the value
    ConfigAttribute(const char* text) : text_(text ? text : "") {}  // NOLINT

    // The whole text must be the number, with nothing before or after it; otherwise
    // std::domain_error ("Cannot convert value to Int", "... UInt", "... float") through the
    // raise point. A minus sign is refused for unsigned values rather than wrapped around.
    explicit operator int() const;
    explicit operator unsigned int() const;
    explicit operator float() const;
    // Exactly "true" or "1", "false" or "0"; anything else fails with
    // "Cannot convert value to bool".
    explicit operator bool() const;
    explicit operator std::string() const { return text_; }

    int as_int() const { return static_cast<int>(*this); }
    unsigned int as_uint() const { return static_cast<unsigned int>(*this); }
    float as_float() const { return static_cast<float>(*this); }
    bool as_bool() const { return static_cast<bool>(*this); }
    const std::string& as_string() const { return text_; }

    // Decimal text for integers; floats in general notation with 9 significant digits, so that
    // every float reads back as the same float (0.01f is written 0.00999999978); bools as
    // "true" or "false"; strings unchanged.
    ConfigAttribute& operator=(int value);
    ConfigAttribute& operator=(unsigned int value);
    ConfigAttribute& operator=(float value);
    ConfigAttribute& operator=(bool value);
    ConfigAttribute& operator=(const std::string& text);
    ConfigAttribute& operator=(const char* text);

    const char* c_str() const { return text_.c_str(); }
    const std::string& text() const { return text_; }

    friend bool operator==(const ConfigAttribute& a, const ConfigAttribute& b) = default;

private:
    std::string text_;
};

// The text a value of each type is stored as (the assignment rules above).
std::string config_text(int value);
std::string config_text(unsigned int value);
std::string config_text(float value);
std::string config_text(bool value);
inline const std::string& config_text(const std::string& value) { return value; }

}  // namespace tolva::lyra
