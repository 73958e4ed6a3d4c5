// The font descriptor's commands: each one checked parameter by parameter (count, then kind, form
// and size, in the order the command lists them) and applied to the font data's layers, names and
// character map. The first failed check decides the message; per-character loops apply the items
// of the right form and go on past a bad one.
#include <algorithm>
#include <limits>

#include "engine/support/strings.hpp"
#include "engine/graphics/font_data.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

namespace {

// The cast is unchecked, so a caller must already know the element is a non-null token, usually
// through IsToken. The returned reference points into the element and is good only while that
// element lives.
const std::wstring& TokenText(const DataElement* element) {
    return static_cast<const SingleDataElementW*>(element)->mText;
}

// Null counts as not a token, so "!IsToken(e) || ... TokenText(e)" stops before the cast is
// reached.
bool IsToken(const DataElement* element) { return element != nullptr && !element->mIsList; }

// What went wrong in one command; reported once at its end, the count before the kind before
// the sizes.
struct CommandFaults {
    // Set by the expect lambda in HandleCommand. A wrong count stops the command before a
    // parameter is read.
    bool mCount = false;
    // Covers a wrong form as well as a wrong kind: a fixed-size list of the wrong length, or a
    // string that should be one character.
    bool mType = false;
    // Set only by SameSize, for two lists that are walked in step.
    bool mSize = false;

    bool Any() const { return mCount || mType || mSize; }
};

// Reads one command's parameters for the font data and notes the first failed check.
class CommandReader {
public:
    // Both arguments are kept by reference, so the reader must not outlive the parameter vector it
    // was made from.
    CommandReader(FontData& data, const std::vector<DataElement*>& parameters)
        : mData(data), mParameters(parameters) {}

    // There is no range check here: HandleCommand must confirm the count with expect before an
    // index is used.
    const DataElement* At(std::size_t index) const { return mParameters[index]; }

    // Fails for a list and for a name no layer is bound to. GetLayer upper-cases the token before
    // its lookup, which matches the form in which Name delivers layer names for binding.
    bool Layer(std::size_t index, FontLayer*& layer) {
        if (!mData.GetLayer(At(index), layer)) return TypeFault();
        return true;
    }
    // A single token read as an integer as it is written: no name lookup, no unquoting.
    bool Int(std::size_t index, int& value) {
        if (!IsToken(At(index)) || !WStringToInt(TokenText(At(index)), value)) return TypeFault();
        return true;
    }
    // A single token, upper-cased with its quotes left in place.
    bool Name(std::size_t index, std::wstring& name) {
        if (!IsToken(At(index))) return TypeFault();
        name = WStringToUpper(TokenText(At(index)));
        return true;
    }
    bool Text(std::size_t index, std::wstring& text) {
        if (!mData.ToString(At(index), text)) return TypeFault();
        return true;
    }
    bool TextList(std::size_t index, std::vector<std::wstring>& texts) {
        if (!mData.ToStringVector(At(index), texts)) return TypeFault();
        return true;
    }
    // A requiredSize of 0 accepts a list of whatever length. A wrong length is noted as a type
    // fault, not a size fault: a rectangle given as three numbers ends in the parameter type
    // message.
    bool IntList(std::size_t index, std::vector<int>& values, std::size_t requiredSize = 0) {
        if (!mData.ToIntVector(At(index), values)) return TypeFault();
        if (requiredSize != 0 && values.size() != requiredSize) return TypeFault();
        return true;
    }
    // The exact length is part of the check because ColorFromReals indexes four channels without
    // looking at the size.
    bool RealList(std::size_t index, std::vector<double>& values, std::size_t requiredSize) {
        if (!mData.ToDoubleVector(At(index), values) || values.size() != requiredSize) return TypeFault();
        return true;
    }
    bool ListOfLists(std::size_t index, ListDataElement& list) {
        if (!mData.ToList(At(index), list)) return TypeFault();
        return true;
    }
    // Must pass before a loop that indexes one list by the length of the other, or the shorter one
    // would be read past its end.
    bool SameSize(std::size_t a, std::size_t b) {
        if (a != b) {
            mFaults.mSize = true;
            return false;
        }
        return true;
    }
    // Returns false so that it can close a condition: "(test || read.TypeFault())" notes the fault
    // and also stops the && chain it stands in.
    bool TypeFault() {
        mFaults.mType = true;
        return false;
    }

    // Read by HandleCommand through a reference once the command's branch is done.
    CommandFaults mFaults;

private:
    FontData& mData;
    const std::vector<DataElement*>& mParameters;
};

// One item of a list of int lists: a list of exactly `size` integer tokens.
bool ReadIntItem(const DataElement* item, std::size_t size, std::vector<int>& values) {
    // Callers reuse one vector for many items, so it is emptied first. After a failure it may hold
    // the numbers read before the bad element, and must not be used.
    values.clear();
    if (item == nullptr || !item->mIsList) return false;
    const auto& elements = static_cast<const ListDataElement*>(item)->mElements;
    if (elements.size() != size) return false;
    for (const DataElement* element : elements) {
        int value = 0;
        // The token's own text is converted, so a defined name inside an item is not looked up and
        // fails the item.
        if (!IsToken(element) || !WStringToInt(TokenText(element), value)) return false;
        values.push_back(value);
    }
    return true;
}

// Channels above 1 and below 0 are kept as they scale; only what int cannot hold is cut.
int ScaledChannel(double value) {
    // The fraction is cut, not rounded: 0.5 gives 127.5 and then 127, while 2.0 gives 510. The
    // limits are compared as doubles before the cast, because converting a double that int cannot
    // hold is undefined.
    const double scaled = value * 255.0;
    if (scaled >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(scaled);
}

// Needs at least four channels, which RealList guarantees when asked for a size of 4.
Color ColorFromReals(const std::vector<double>& channels) {
    return Color(ScaledChannel(channels[0]), ScaledChannel(channels[1]), ScaledChannel(channels[2]),
                 ScaledChannel(channels[3]));
}

// Per-character loops: applies every well-formed item, notes a type fault for the others.
template <typename Apply>
void ForEachCharItem(CommandReader& reader, const std::vector<std::wstring>& chars, Apply&& apply) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // The length is tested first, so apply only ever sees a one-character string. A fault does
        // not end the loop: the good items stay applied even though the command then reports
        // failure.
        if (chars[i].size() != 1 || !apply(i, chars[i][0])) reader.TypeFault();
    }
}

}  // namespace

// Picks the branch by the upper-cased command name. Inside a branch, the checks form one && chain,
// so the first failure skips the rest and leaves its flag in faults, which is turned into a
// message at the end. Branches that return false early have normally had their message shown by
// the helper that failed. Nothing is rolled back: layers, names and records changed before a
// failure keep their new values.
bool FontData::HandleCommand(ListDataElement* command) {
    // The command must be non-empty and start with a token; neither is checked here.
    const std::wstring name = WStringToUpper(TokenText(command->mElements.front()));
    // Copies the pointers only; the elements still belong to the command, so whatever is kept from
    // them has to be duplicated.
    const std::vector<DataElement*> parameters(command->mElements.begin() + 1, command->mElements.end());
    CommandReader read(*this, parameters);
    CommandFaults& faults = read.mFaults;
    const auto expect = [&](std::size_t count) {
        // Returning false here is what keeps the following reads from indexing past the
        // parameters.
        if (parameters.size() != count) faults.mCount = true;
        return parameters.size() == count;
    };
    // The layer commands that set one int field.
    const auto setLayerInt = [&](int FontLayer::*field) {
        FontLayer* layer = nullptr;
        int value = 0;
        // The field is written only after both reads succeed, so a bad number leaves the layer as
        // it was.
        if (expect(2) && read.Layer(0, layer) && read.Int(1, value)) layer->*field = value;
    };

    if (name == L"DEFINE") {
        std::wstring key;
        if (expect(2)) {
            if (!IsToken(read.At(0)) || IsLiteral(TokenText(read.At(0)))) {
                read.TypeFault();
            } else {
                key = WStringToUpper(TokenText(read.At(0)));
                // The old value goes first: a value that names its own key does not resolve.
                UnbindDefine(key);
                DataElement* value = nullptr;
                if (read.At(1)->mIsList) {
                    auto* resolved = new ListDataElement();
                    if (!ResolveValues(static_cast<const ListDataElement&>(*read.At(1)), *resolved)) {
                        // The partly filled list is not in the table yet and has to be freed here.
                        // The key stays unbound, since its old value is already gone.
                        delete resolved;
                        return false;
                    }
                    value = resolved;
                } else if (const DataElement* bound = LookupDefine(TokenText(read.At(1)))) {
                    // The table deletes each value it holds, so two names must not share one
                    // element; the second name gets its own copy.
                    value = bound->Duplicate();
                } else {
                    // A token that names nothing is stored as its own text. It is copied because
                    // the original belongs to the command.
                    value = read.At(1)->Duplicate();
                }
                // BindDefine owns the value from here on, and has already deleted it and reported
                // the error when it returns false.
                if (!BindDefine(key, value)) return false;
            }
        }
    } else if (name == L"CREATEHORZSPANRECTLIST") {
        std::vector<int> rect;
        std::vector<int> widths;
        if (expect(3) && (IsToken(read.At(0)) || read.TypeFault()) && read.IntList(1, rect, 4) &&
            read.IntList(2, widths)) {
            // Builds one rectangle per width, side by side from the given left edge. With the
            // rectangle (10, 5, 0, 20) and widths 8 and 6, the result is (10, 5, 8, 20) and (18,
            // 5, 6, 20); the third number of the input is not used. The numbers are stored as
            // tokens, the form ReadIntItem expects when LAYERSETIMAGEMAP reads such a list.
            auto* spans = new ListDataElement();
            int x = rect[0];
            for (const int width : widths) {
                auto* span = new ListDataElement();
                for (const int value : {x, rect[1], width, rect[3]}) {
                    span->mElements.push_back(new SingleDataElementW(std::to_wstring(value)));
                }
                spans->mElements.push_back(span);
                x += width;
            }
            const std::wstring key = WStringToUpper(TokenText(read.At(0)));
            // BindDefine overwrites the pointer without freeing the old value or subtracting its
            // tokens, so an earlier binding has to be removed first.
            UnbindDefine(key);
            if (!BindDefine(key, spans)) return false;
        }
    } else if (name == L"SETDEFAULTPOINTSIZE") {
        int value = 0;
        if (expect(1) && read.Int(0, value)) mDefaultPointSize = value;
    } else if (name == L"SETCHARMAP") {
        std::vector<std::wstring> from;
        std::vector<std::wstring> to;
        if (expect(2) && read.TextList(0, from) && read.TextList(1, to) && read.SameSize(from.size(), to.size())) {
            for (std::size_t i = 0; i < from.size(); ++i) {
                if (from[i].size() != 1 || to[i].size() != 1) {
                    read.TypeFault();
                    continue;
                }
                // The masks keep the index inside the 256 entries and the value inside a byte. A
                // code above 255 folds onto its low byte: 0x0141 addresses entry 0x41.
                mCharMap[static_cast<unsigned>(from[i][0]) & 0xFF] =
                    static_cast<std::uint8_t>(static_cast<unsigned>(to[i][0]) & 0xFF);
            }
        }
    } else if (name == L"CREATELAYER") {
        std::wstring layerName;
        // The layer is added before its name is bound. A name already taken is reported by
        // BindLayerName, but the command still succeeds.
        if (expect(1) && read.Name(0, layerName)) BindLayerName(layerName, AddLayer(nullptr));
    } else if (name == L"CREATELAYERFROM") {
        std::wstring layerName;
        FontLayer* source = nullptr;
        if (expect(2) && read.Name(0, layerName) && read.Layer(1, source)) {
            // The new layer has its own copy of the character records, so later commands on either
            // layer do not reach the other.
            BindLayerName(layerName, AddLayer(source));
        }
    } else if (name == L"LAYERREQUIRETAGS" || name == L"LAYEREXCLUDETAGS") {
        FontLayer* layer = nullptr;
        std::vector<std::wstring> tags;
        if (expect(2) && read.Layer(0, layer) && read.TextList(1, tags)) {
            auto& list = name == L"LAYERREQUIRETAGS" ? layer->mRequiredTags : layer->mExcludedTags;
            // Tags are appended, so repeating the command extends the list instead of replacing
            // it.
            for (const std::wstring& tag : tags) list.push_back(WStringToUpper(tag));
        }
    } else if (name == L"LAYERPOINTRANGE") {
        FontLayer* layer = nullptr;
        int low = 0;
        int high = 0;
        if (expect(3) && read.Layer(0, layer) &&
            ((IsToken(read.At(1)) && IsToken(read.At(2))) || read.TypeFault()) && read.Int(1, low) &&
            read.Int(2, high)) {
            // Both bounds are set together after both have been read; a bad upper bound leaves the
            // old range whole.
            layer->mMinPointSize = low;
            layer->mMaxPointSize = high;
        }
    } else if (name == L"LAYERSETPOINTSIZE") {
        setLayerInt(&FontLayer::mPointSize);
    } else if (name == L"LAYERSETIMAGE") {
        FontLayer* layer = nullptr;
        std::wstring path;
        if (expect(2) && read.Layer(0, layer) && read.Text(1, path)) {
            // SetLayerImage has shown its own message, so returning at once avoids a second one.
            if (!SetLayerImage(*layer, path)) return false;
        }
    } else if (name == L"LAYERSETDRAWMODE") {
        FontLayer* layer = nullptr;
        int mode = 0;
        if (expect(2) && read.Layer(0, layer) && read.Int(1, mode) &&
            ((mode == 0 || mode == 1) || read.TypeFault())) {
            // Only 0 and 1 get here, so a descriptor cannot put a layer back to the default of -1.
            layer->mDrawMode = mode;
        }
    } else if (name == L"LAYERSETCOLORMULT" || name == L"LAYERSETCOLORADD") {
        FontLayer* layer = nullptr;
        std::vector<double> channels;
        if (expect(2) && read.Layer(0, layer) && read.RealList(1, channels, 4)) {
            (name == L"LAYERSETCOLORMULT" ? layer->mColorMult : layer->mColorAdd) = ColorFromReals(channels);
        }
    } else if (name == L"LAYERSETASCENT") {
        setLayerInt(&FontLayer::mAscent);
    } else if (name == L"LAYERSETASCENTPADDING") {
        setLayerInt(&FontLayer::mAscentPadding);
    } else if (name == L"LAYERSETLINESPACINGOFFSET") {
        setLayerInt(&FontLayer::mLineSpacingOffset);
    } else if (name == L"LAYERSETOFFSET") {
        FontLayer* layer = nullptr;
        std::vector<int> offset;
        if (expect(2) && read.Layer(0, layer) && read.IntList(1, offset, 2)) layer->mOffset = {offset[0], offset[1]};
    } else if (name == L"LAYERSETCHARWIDTHS" || name == L"LAYERSETCHARORDERS") {
        FontLayer* layer = nullptr;
        std::vector<std::wstring> chars;
        std::vector<int> values;
        if (expect(3) && read.Layer(0, layer) && read.TextList(1, chars) && read.IntList(2, values) &&
            read.SameSize(chars.size(), values.size())) {
            const bool widths = name == L"LAYERSETCHARWIDTHS";
            // The lambda accepts each value, so only a string that is not one character long is a
            // fault. GetCharData makes the character's page on first use, and LAYERSETKERNINGPAIRS
            // depends on that page being there.
            ForEachCharItem(read, chars, [&](std::size_t i, wchar_t c) {
                (widths ? layer->GetCharData(c).mWidth : layer->GetCharData(c).mOrder) = values[i];
                return true;
            });
        }
    } else if (name == L"LAYERSETSPACING") {
        setLayerInt(&FontLayer::mSpacing);
    } else if (name == L"LAYERSETIMAGEMAP") {
        FontLayer* layer = nullptr;
        std::vector<std::wstring> chars;
        ListDataElement rects;
        if (expect(3) && read.Layer(0, layer) && read.TextList(1, chars) && read.ListOfLists(2, rects) &&
            read.SameSize(chars.size(), rects.mElements.size())) {
            MemoryImage* image = layer->mImage.GetMemoryImage();
            // The rectangles are checked against the picture's size, so LAYERSETIMAGE must come
            // before this command.
            if (image == nullptr) return Error(L"Layer image not set");
            const int imageWidth = image->GetWidth();
            const int imageHeight = image->GetHeight();
            std::vector<int> r;
            // Written out instead of using ForEachCharItem because a rectangle outside the picture
            // ends the whole command, while a malformed item is only skipped.
            for (std::size_t i = 0; i < chars.size(); ++i) {
                if (chars[i].size() != 1 || !ReadIntItem(rects.mElements[i], 4, r)) {
                    read.TypeFault();
                    continue;
                }
                // Compared in 64 bits: a huge width must not wrap around to fit.
                if (r[0] < 0 || r[1] < 0 || static_cast<long long>(r[0]) + r[2] > imageWidth ||
                    static_cast<long long>(r[1]) + r[3] > imageHeight) {
                    // An edge that touches the border passes: in a picture 64 wide, x 56 with
                    // width 8 reaches 64 and fits, while x 60 with width 8 reaches 68 and fails.
                    return Error(L"Image rectangle out of bounds");
                }
                layer->GetCharData(chars[i][0]).mImageRect = Rect(r[0], r[1], r[2], r[3]);
            }
            // Measured anew over all pages, so characters mapped by earlier commands count too.
            layer->mDefaultHeight = 0;
            for (const FontLayer::CharPage* page : layer->mCharPages) {
                if (page == nullptr) continue;
                for (const CharData& record : *page) {
                    // A glyph 12 high with a vertical offset of 3 needs 15. The offsets are taken
                    // as they stand now: LAYERSETCHAROFFSETS does not repeat this step, so offsets
                    // set after the image map do not change the height.
                    layer->mDefaultHeight =
                        std::max(layer->mDefaultHeight, record.mImageRect.mHeight + record.mOffset.mY);
                }
            }
        }
    } else if (name == L"LAYERSETCHAROFFSETS") {
        FontLayer* layer = nullptr;
        std::vector<std::wstring> chars;
        ListDataElement offsets;
        if (expect(3) && read.Layer(0, layer) && read.TextList(1, chars) && read.ListOfLists(2, offsets) &&
            read.SameSize(chars.size(), offsets.mElements.size())) {
            std::vector<int> xy;
            ForEachCharItem(read, chars, [&](std::size_t i, wchar_t c) {
                // False makes ForEachCharItem note the fault and carry on with the next character.
                if (!ReadIntItem(offsets.mElements[i], 2, xy)) return false;
                layer->GetCharData(c).mOffset = {xy[0], xy[1]};
                return true;
            });
        }
    } else if (name == L"LAYERSETKERNINGPAIRS") {
        FontLayer* layer = nullptr;
        std::vector<std::wstring> pairs;
        std::vector<int> offsets;
        if (expect(3) && read.Layer(0, layer) && read.TextList(1, pairs) && read.IntList(2, offsets) &&
            read.SameSize(pairs.size(), offsets.size())) {
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                if (pairs[i].size() != 2) {
                    read.TypeFault();
                    continue;
                }
                // Same split as in GetCharData: the high byte of the 16-bit code selects the page.
                const unsigned first = static_cast<unsigned>(pairs[i][0]) & 0xFFFF;
                // Pairs are only kept for characters the layer already has; this one and the
                // rest are dropped.
                if (layer->mCharPages[first >> 8] == nullptr) return true;
                // The first character's record holds the offset under the second character as key.
                // Only the low byte is kept and read as signed: -3 stays -3, values from -128 to
                // 127 are unchanged, and 200 becomes -56.
                layer->GetCharData(pairs[i][0]).mKerning[pairs[i][1]] =
                    static_cast<std::int8_t>(static_cast<std::uint8_t>(offsets[i] & 0xFF));
            }
        }
    } else if (name == L"LAYERSETBASEORDER") {
        setLayerInt(&FontLayer::mBaseOrder);
    } else {
        return Error(L"Unknown Command");
    }

    // At most one flag is set by now, since a failed check ends its chain and the per-character
    // loops note only type faults.
    if (faults.mCount) return Error(L"Invalid Number of Parameters");
    if (faults.mType) return Error(L"Invalid Paramater Type");
    if (faults.mSize) return Error(L"List Size Mismatch");
    return true;
}

}  // namespace Lyra
