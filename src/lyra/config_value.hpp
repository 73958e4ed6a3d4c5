// Typed configuration values: each tunable is one global object naming its key and default.
// It registers with its store when constructed; when the store is read at start-up a missing key
// is written with its default, and a read-only value caches what the store holds.
#pragma once

#include <stdexcept>
#include <string>

#include "lyra/config_store.hpp"
#include "lyra/raise.hpp"

namespace tolva::lyra {

class BasicConfigValue {
public:
    virtual ~BasicConfigValue() = default;
    // Brings the value in line with its store; true when the key was missing and its default
    // was written.
    virtual bool read() = 0;
    bool load() { return read(); }
    // The "section/@attribute" key the value is registered under.
    virtual const std::string& config_key() const = 0;
};

// A tunable of the application store (T: bool, int, unsigned int, float, std::string). Until the
// store has been read, value is zero (false, 0, 0.0, empty).
template <typename T>
class ConfigValueReadOnly : public BasicConfigValue {
public:
    ConfigValueReadOnly(const char* key_text, const T& default_value_, ConfigStore& store = app_config())
        : default_value(default_value_), key(key_text), store_(&store) {
        store_->register_value(this);
    }
    ~ConfigValueReadOnly() override { store_->unregister_value(this); }
    ConfigValueReadOnly(const ConfigValueReadOnly&) = delete;
    ConfigValueReadOnly& operator=(const ConfigValueReadOnly&) = delete;

    // A text in the store that does not convert to T throws std::domain_error.
    bool read() override {
        const bool existed = store_->exists(key);
        if (!existed) config_set<T>(*store_, key.c_str(), default_value);
        value = config_get<T>(*store_, key.c_str(), default_value);
        return !existed;
    }
    const std::string& config_key() const override { return key; }

    const T& get() const { return value; }
    operator T() const { return value; }  // NOLINT: a tunable reads as its value

    T default_value;
    T value{};
    std::string key;

private:
    ConfigStore* store_;
};

// A setting of the user store (T: bool, int). It caches nothing: the game reads and writes it by
// key through the store; read() writes the default of a missing key, and of one whose text does
// not convert to T.
template <typename T>
class UserConfigValue : public BasicConfigValue {
public:
    UserConfigValue(const char* key_text, const T& default_value_, ConfigStore& store = user_config())
        : default_value(default_value_), key(key_text), store_(&store) {
        store_->register_value(this);
    }
    ~UserConfigValue() override { store_->unregister_value(this); }
    UserConfigValue(const UserConfigValue&) = delete;
    UserConfigValue& operator=(const UserConfigValue&) = delete;

    bool read() override {
        if (!store_->exists(key)) {
            config_set<T>(*store_, key.c_str(), default_value);
        } else if (!holds_a_value()) {
            // The player's own file may be edited by hand or cut off mid-value: a setting that
            // does not read takes its default, so that the game starts and the file is mended
            // when it is saved, instead of stopping every start on the same text.
            log_error_("The user setting " + key + " does not read as a value of its kind; its default is taken");
            config_set<T>(*store_, key.c_str(), default_value);
        }
        return true;
    }
    const std::string& config_key() const override { return key; }

    T get() const { return config_get<T>(*store_, key.c_str(), default_value); }
    void set(const T& v) { config_set<T>(*store_, key.c_str(), v); }

    T default_value;
    std::string key;

private:
    bool holds_a_value() const {
        try {
            config_get<T>(*store_, key.c_str(), default_value);
            return true;
        } catch (const std::domain_error&) {
            return false;
        }
    }

    ConfigStore* store_;
};

}  // namespace tolva::lyra
