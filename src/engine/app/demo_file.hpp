// The demo's bytes: the ".dmo" file around the record stream (magic, version, seed, product
// version, markers, length) and the records themselves, decoded field by field with every count
// checked against the bits that remain. The application object writes and replays records; this
// file only knows their layout, so that a damaged demo is refused here before anything acts on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/support/buffer.hpp"

namespace Lyra {

constexpr std::uint32_t kDemoMagic = 0x42BEEF78;
constexpr std::uint32_t kDemoVersion = 2;
// The version text is read up to this many bytes, whatever its stored length says.
constexpr int kDemoMaxVersionText = 255;

// Record header: update delta, short flag, kind.
constexpr int kDemoDeltaBits = 4;
constexpr int kDemoMaxDelta = 15;
constexpr int kDemoShortKindBits = 1;
constexpr int kDemoLongKindBits = 5;
// Mouse moves within this distance are stored relative to the last position.
constexpr int kDemoMaxRelativeMove = 31;
constexpr int kDemoRelativeBits = 6;
constexpr int kDemoPositionBits = 12;

enum DemoShortKind { DEMO_MOUSE_MOVE_BY = 0, DEMO_MOUSE_BUTTON = 1 };
enum DemoLongKind {
    DEMO_MOUSE_POSITION = 0,
    DEMO_ACTIVATION = 1,
    DEMO_MINIMISE = 2,
    DEMO_KEY_DOWN = 3,
    DEMO_KEY_UP = 4,
    DEMO_CHARACTER = 5,
    DEMO_CLOSE = 6,
    DEMO_MOUSE_ENTER = 7,
    DEMO_MOUSE_LEAVE = 8,
    DEMO_LOADING_DONE = 9,
    DEMO_REGISTRY_READ = 11,
    DEMO_REGISTRY_WRITE = 12,
    DEMO_CLOSE_QUESTION = 13,
    DEMO_FILE_READ = 15,
    DEMO_TRANSFER_RESULT = 17,
    DEMO_BUFFER = 18,
    DEMO_MOUSE_WHEEL = 21,
    DEMO_SCREEN_STATE = 23,
    DEMO_FILLER = 31,
};

// Everything a ".dmo" file holds.
struct DemoFileContents {
    std::uint32_t version = kDemoVersion;
    std::uint32_t randomSeed = 0;
    std::string productVersion;
    std::vector<std::pair<std::string, int>> markers;  // name, update count
    int demoLength = 0;
    std::vector<std::uint8_t> records;
};

// Reads a whole file's bytes. False with the engine's error text ("Invalid demo file." or the
// product-version message) when the bytes are not a demo of `productVersion`.
bool ParseDemoFile(const std::uint8_t* bytes, std::size_t size, const std::string& productVersion,
                   DemoFileContents& contents, std::string& error);
// The file's bytes, version 2.
std::vector<std::uint8_t> BuildDemoFile(const DemoFileContents& contents);

struct DemoRecordHeader {
    int delta = 0;
    bool isShort = false;
    int kind = 0;
};

enum class DemoReadStatus {
    ok,
    end,      // nothing but the zero padding of the last byte remains
    damaged,  // a record is cut off or holds counts that do not fit
};

// One record header at the read cursor.
DemoReadStatus ReadDemoHeader(Buffer& stream, DemoRecordHeader& header);

// The window message of a mouse button record's click code and down flag; 0 for a code no
// button message has.
std::uint32_t DemoClickMessage(int clickCode, bool down);
// The wheel message's word parameter for a wheel record's steps, as the record's 8 bits keep them.
std::uintptr_t DemoWheelParam(int steps);

// One record's payload, as the kind stores it.
struct DemoPayload {
    int a = 0;  // dx, down flag, x, active, minimised, key, character, wheel steps, windowed
    int b = 0;  // dy, click code, y, refresh rate, wide flag
    bool success = false;
    std::uint32_t valueType = 0;
    std::string bytes;  // registry value, file, buffer
    std::uint32_t transferId = 0;
    int transferResult = 0;
    std::string text;
};

// The payload of a record with this header at the read cursor; damaged when it is cut off.
DemoReadStatus ReadDemoPayload(Buffer& stream, const DemoRecordHeader& header, DemoPayload& payload);

}  // namespace Lyra
