/*
 * Checks three things about journal records. Each record kind must turn into one text line and
 * parse back to an equal Record. Hex fields must spell bytes in lower case at any length, both
 * ways. Lines that are no record must parse to nothing. FormatRecord and ParseRecord are tested as
 * a pair, so a change to the line format has to keep both in step.
 */
#include "journal/JournalRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using journal::Record;
using journal::RecordKind;

// Paths with spaces, newlines, 0xff and zero bytes must still give a line with no newline, so
// these bytes are encoded, not written raw. Trash appears with and without its folder and name.
TEST(JournalRecordTest, EveryKindSurvivesItsLineWithAnyBytes)
{
    // The length 10 is needed because the text holds a zero byte, where the pointer-only
    // constructor would stop.
    const std::string odd("a b\n\xff\x00/\\%", 10); // space, newline, high and zero bytes
    Record tag{RecordKind::Tag, {64769, 1234567}, "/m/" + odd, {}, {5128, std::string(128, '\x7f')}, {5000, {}}, {}, {}};
    Record move{RecordKind::Move, {1, 2}, "/m/old " + odd, "/m/new\n.mp3", {}, {}, {}, {}};
    Record trashIntent{RecordKind::Trash, {3, 4}, "/m/x.mp3", {}, {}, {}, {}, {}};
    Record trashed{RecordKind::Trash, {3, 4}, "/m/x.mp3", {}, {}, {}, "/home/u/.local/share/Trash", "x.2.mp3"};
    Record restore{RecordKind::Restore, {3, 4}, "/m/x.mp3", {}, {}, {}, "/mnt/.Trash-0", odd};
    for (const Record& record : {tag, move, trashIntent, trashed, restore}) {
        const std::string line = journal::FormatRecord(record);
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one record is one line";
        const auto parsed = journal::ParseRecord(line);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, record);
    }
}

// Stored journals hold lower-case hex, two digits a byte; long fields go
// sixteen bytes at a time, and every length around those blocks must come
// out the same as byte by byte.
TEST(JournalRecordTest, HexFieldsSpellEveryByteInLowerCaseAtAnyLength)
{
    // Seven bytes give fourteen digits. An empty field becomes "-", so it still takes a place
    // among the space-separated fields of a line.
    EXPECT_EQ(journal::ToHexField(std::string("\x00\x7f\x80\xff/ab", 7)), "007f80ff2f6162");
    EXPECT_EQ(journal::ToHexField(""), "-");
    // Lengths sit around 16-byte blocks; for example, 301 is eighteen blocks plus 13 bytes.
    for (const std::size_t length : {1, 15, 16, 17, 31, 32, 33, 256, 301}) {
        std::string bytes, expected;
        for (std::size_t i = 0; i < length; ++i) {
            // Spreads the byte values; for length 15, i = 1 gives 182, written "b6".
            const auto byte = static_cast<unsigned char>((i * 167 + length) % 256);
            bytes += static_cast<char>(byte);
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", byte);
            expected += pair;
        }
        SCOPED_TRACE(length);
        EXPECT_EQ(journal::ToHexField(bytes), expected);
        EXPECT_EQ(journal::FromHexField(expected), bytes);
    }
}

TEST(JournalRecordTest, LinesThatAreNoRecordAreRefused)
{
    const Record move{RecordKind::Move, {1, 2}, "/m/a.mp3", "/m/b.mp3", {}, {}, {}, {}};
    // The line of a valid move is the base for the truncated and extended bad lines below.
    const std::string line = journal::FormatRecord(move);
    // The bad lines are: empty, kind alone, the valid line cut short or with an extra field, an
    // unknown kind, a non-number where numbers go, a non-hex digit, "-" in a move's path, and a
    // tag line that forms no record.
    for (const std::string& bad : {std::string(), std::string("move"), line.substr(0, line.size() - 3),
                                   line + " 00", std::string("jump 1 2 2f 2f"), std::string("move x 2 2f 2f"),
                                   std::string("move 1 2 2g 2f"), std::string("move 1 2 - 2f"),
                                   std::string("tag 1 2 2f 10 - 10")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(journal::ParseRecord(bad));
    }
}

} // namespace
