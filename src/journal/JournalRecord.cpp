#include "JournalRecord.h"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace journal {
namespace {

constexpr std::string_view kKindNames[] = {"tag", "move", "trash", "restore"};

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        fields.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return fields;
}

std::optional<std::uint64_t> ParseNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The formatters write into one line: a batch of thousands of records is
// formatted without a string of its own for each field, and each record in
// one stretch made room for at once (the line's share of the journal's
// thread, which formats a record for every file a MultiTag changes).
constexpr std::size_t kMostDigits = 20; // of a 64-bit number

char* PutNumber(char* at, std::uint64_t value)
{
    return std::to_chars(at, at + kMostDigits, value).ptr;
}

char* PutText(char* at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Each byte's two digits at once: a tag change's record is mostly hex (its
// path and the 128 bytes before and after), written for every file changed.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t value = 0; value < pairs.size(); ++value)
        pairs[value] = {kDigits[value >> 4], kDigits[value & 15]};
    return pairs;
}();

#ifdef __SSE2__
// Sixteen bytes' digits in one go, which the journal's thread does for
// every file of a MultiTag: each nibble to '0'..'9' or 'a'..'f'.
__m128i HexDigits(__m128i nibbles)
{
    const __m128i aboveNine = _mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9));
    const __m128i letterStep = _mm_and_si128(aboveNine, _mm_set1_epi8('a' - '0' - 10));
    return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letterStep);
}

// The digits of bytes' leading multiple of sixteen; returns the bytes done.
std::size_t PutHexBlocks(char* hex, std::string_view bytes)
{
    const __m128i low = _mm_set1_epi8(0x0f);
    std::size_t done = 0;
    for (; done + 16 <= bytes.size(); done += 16, hex += 32) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + done));
        const __m128i highDigits = HexDigits(_mm_and_si128(_mm_srli_epi16(block, 4), low));
        const __m128i lowDigits = HexDigits(_mm_and_si128(block, low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hex), _mm_unpacklo_epi8(highDigits, lowDigits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hex + 16), _mm_unpackhi_epi8(highDigits, lowDigits));
    }
    return done;
}
#else
std::size_t PutHexBlocks(char*, std::string_view)
{
    return 0;
}
#endif

// The hex digits of bytes, or "-" for none.
std::size_t HexSize(std::string_view bytes)
{
    return bytes.empty() ? 1 : 2 * bytes.size();
}

char* PutHex(char* at, std::string_view bytes)
{
    if (bytes.empty()) {
        *at = '-';
        return at + 1;
    }
    const std::size_t done = PutHexBlocks(at, bytes);
    at += 2 * done;
    for (const char byte : bytes.substr(done)) {
        std::memcpy(at, kHexPairs[static_cast<unsigned char>(byte)].data(), 2);
        at += 2;
    }
    return at;
}

char* PutTail(char* at, const TailState& state)
{
    *at++ = ' ';
    at = PutNumber(at, state.length);
    *at++ = ' ';
    return PutHex(at, state.tail);
}

// The fields every kind starts with: the kind, device, inode and path.
char* PutHead(char* at, const Record& record)
{
    at = PutText(at, kKindNames[static_cast<int>(record.kind)]);
    *at++ = ' ';
    at = PutNumber(at, record.identity.device);
    *at++ = ' ';
    at = PutNumber(at, record.identity.inode);
    *at++ = ' ';
    return PutHex(at, record.path);
}

// The fields after the head, by kind.
char* PutRest(char* at, const Record& record)
{
    switch (record.kind) {
    case RecordKind::Tag:
        return PutTail(PutTail(at, record.before), record.after);
    case RecordKind::Move:
        *at++ = ' ';
        return PutHex(at, record.newPath);
    case RecordKind::Trash:
    case RecordKind::Restore:
        *at++ = ' ';
        at = PutHex(at, record.trashFolder);
        *at++ = ' ';
        return PutHex(at, record.trashedName);
    }
    return at;
}

// At least the characters of the record's line: each number at its longest.
std::size_t MostLineSize(const Record& record)
{
    constexpr std::size_t kMostKind = 7;                       // "restore"
    constexpr std::size_t kFieldsAround = 8 + 2 * kMostDigits; // spaces and the two numbers of tails
    return kMostKind + 2 * kMostDigits + kFieldsAround + HexSize(record.path) + HexSize(record.newPath) +
           HexSize(record.before.tail) + HexSize(record.after.tail) + HexSize(record.trashFolder) +
           HexSize(record.trashedName);
}

std::optional<RecordKind> KindOf(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kKindNames); ++i)
        if (kKindNames[i] == name) return static_cast<RecordKind>(i);
    return std::nullopt;
}

std::size_t FieldCount(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Tag: return 8;
    case RecordKind::Move: return 5;
    case RecordKind::Trash:
    case RecordKind::Restore: return 6;
    }
    return 0;
}

std::optional<TailState> ParseTail(std::string_view length, std::string_view tail)
{
    const auto number = ParseNumber(length);
    auto bytes = FromHexField(tail);
    if (!number || !bytes) return std::nullopt;
    return TailState{*number, std::move(*bytes)};
}

// The fields after the head, by kind; false when one does not parse.
bool ParseRest(const std::vector<std::string_view>& fields, Record& record)
{
    switch (record.kind) {
    case RecordKind::Tag: {
        auto before = ParseTail(fields[4], fields[5]);
        auto after = ParseTail(fields[6], fields[7]);
        if (!before || !after) return false;
        record.before = std::move(*before);
        record.after = std::move(*after);
        return true;
    }
    case RecordKind::Move: {
        auto newPath = FromHexField(fields[4]);
        if (!newPath || newPath->empty()) return false;
        record.newPath = std::move(*newPath);
        return true;
    }
    case RecordKind::Trash:
    case RecordKind::Restore: {
        auto folder = FromHexField(fields[4]);
        auto name = FromHexField(fields[5]);
        if (!folder || !name) return false;
        record.trashFolder = std::move(*folder);
        record.trashedName = std::move(*name);
        return true;
    }
    }
    return false;
}

} // namespace

platform::TrashEntry Record::TrashEntry() const
{
    platform::TrashEntry entry;
    entry.trashFolder = trashFolder;
    entry.trashedName = trashedName;
    entry.originalPath = path;
    entry.device = static_cast<dev_t>(identity.device);
    entry.inode = static_cast<ino_t>(identity.inode);
    return entry;
}

std::string ToHexField(std::string_view bytes)
{
    std::string hex(HexSize(bytes), '\0');
    PutHex(hex.data(), bytes);
    return hex;
}

std::optional<std::string> FromHexField(std::string_view field)
{
    if (field == "-") return std::string();
    if (field.empty() || field.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(field.size() / 2);
    for (std::size_t i = 0; i < field.size(); i += 2) {
        const int high = HexDigit(field[i]), low = HexDigit(field[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string FormatRecord(const Record& record)
{
    std::string line;
    AppendRecord(line, record);
    return line;
}

void AppendRecord(std::string& line, const Record& record)
{
    const std::size_t start = line.size();
    line.resize(start + MostLineSize(record));
    const char* end = PutRest(PutHead(line.data() + start, record), record);
    line.resize(static_cast<std::size_t>(end - line.data()));
}

std::optional<Record> ParseRecord(std::string_view line)
{
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.empty()) return std::nullopt;
    const std::optional<RecordKind> kind = KindOf(fields[0]);
    if (!kind || fields.size() != FieldCount(*kind)) return std::nullopt;
    Record record;
    record.kind = *kind;
    const auto device = ParseNumber(fields[1]), inode = ParseNumber(fields[2]);
    auto path = FromHexField(fields[3]);
    if (!device || !inode || !path || path->empty()) return std::nullopt;
    record.identity = {*device, *inode};
    record.path = std::move(*path);
    if (!ParseRest(fields, record)) return std::nullopt;
    return record;
}

} // namespace journal
