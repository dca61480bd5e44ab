// The file list: rows, icons, order, summary, column widths and layout.
#include "ViewHarness.h"

#include "app/MainFrame.h"
#include "platform/QtText.h"
#include "view/Resource.h"
#include "view/SonadexView.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

// Searches the top-level rows in order by their column-0 text, converted back from a QString, and
// returns the first match or nullptr; some checks below dereference the result directly, so those
// rows must exist.
const QTreeWidgetItem* Row(const CSonadexView& view, const std::string& name)
{
    const QTreeWidget* list = view.FileList();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (platform::FromQString(list->topLevelItem(row)->text(0)) == name) return list->topLevelItem(row);
    return nullptr;
}

} // namespace

TEST(FileList, IconsShowMatchTaggedAndUntagged)
{
    ViewHarness h;
    const TagSpec artTit{
        .title = "Tit", .artist = "Art", .album = "Alb", .year = "1999", .comment = "Com", .genre = 17};
    h.machine.WriteFile("f/Art - Tit.mp3", Tagged(artTit));
    // The name matches the tags' artist and title except for case, yet the row must still show
    // image 1, as for a tagged file whose name does not match.
    h.machine.WriteFile("f/art - tit.MP3", Tagged(artTit)); // only the case differs
    h.machine.WriteFile("f/other.mp3", Tagged(artTit));
    h.machine.WriteFile("f/plain.mp3", Untagged());
    h.machine.WriteFile("f/ - .mp3", Untagged()); // the pattern's name for empty fields
    // A folder with an .mp3 name still gets a row, with image 2 and an empty size column.
    h.machine.MakeDir("f/x.mp3");
    ASSERT_TRUE(h.Start({.lastPath = "C:\\f"}));

    const struct {
        const char* name;
        int image;
    } cases[] = {{"Art - Tit.mp3", 0}, {"art - tit.MP3", 1}, {"other.mp3", 1},
                 {"plain.mp3", 2},     {" - .mp3", 0},       {"x.mp3", 2}};
    // Key: image index; value: the cache key of the first icon seen with that image.
    std::map<int, qint64> iconOfImage; // each state shows one picture, distinct from the others
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTreeWidgetItem* row = Row(h.View(), c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->data(0, CSonadexView::kImageRole).toInt(), c.image);
        EXPECT_FALSE(row->icon(0).isNull());
        // emplace keeps the first entry for an image, so each later row with that image must show
        // the very same icon.
        const auto [at, added] = iconOfImage.emplace(c.image, row->icon(0).cacheKey());
        EXPECT_EQ(at->second, row->icon(0).cacheKey());
    }
    // Exactly three images appear, and the three inequalities below make their icons pairwise
    // distinct.
    ASSERT_EQ(iconOfImage.size(), 3u);
    EXPECT_NE(iconOfImage[0], iconOfImage[1]);
    EXPECT_NE(iconOfImage[1], iconOfImage[2]);
    EXPECT_NE(iconOfImage[0], iconOfImage[2]);
    const QTreeWidgetItem* tagged = Row(h.View(), "other.mp3");
    // Genre 17 is shown by its ID3v1 name, Rock; the columns run name, size, artist, title, album,
    // year, genre, comment.
    const QStringList expected = {"other.mp3", "1.00 KB", "Art", "Tit", "Alb", "1999", "Rock", "Com"};
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(tagged->text(column), expected[column]) << "column " << column;
    EXPECT_EQ(Row(h.View(), "plain.mp3")->text(1), "1.00 KB");
    EXPECT_EQ(Row(h.View(), "plain.mp3")->text(2), "");
    EXPECT_EQ(Row(h.View(), "x.mp3")->text(1), "");
    // 3 x 1152 + 2 x 1024 bytes = 5 KB; the folder counts but adds nothing.
    EXPECT_EQ(h.StatusText(), "6 Dateien, 5.00 KB");
}

TEST(FileList, RowsAreOrderedByNameIgnoringCase)
{
    ViewHarness h;
    // The folder lists by code point, the list by UTF-16 unit: the emoji
    // (a surrogate pair) comes before the full-width letter (U+FF46) only here.
    for (const char* name : {"b.mp3", "A.MP3", "c.Mp3", "B2.mp3", "\xEF\xBD\x86.mp3", "\xF0\x9F\x98\x80.mp3"})
        h.machine.WriteFile(std::string("f/") + name, Untagged());
    // The .txt file gets no row, while the .MP3 and .Mp3 names do.
    h.machine.WriteFile("f/notes.txt", "x");
    ASSERT_TRUE(h.Start({.lastPath = "C:\\f"}));
    // "b.mp3" sorts before "B2.mp3" because, once case is ignored, '.' (0x2E) comes before '2'
    // (0x32).
    EXPECT_EQ(h.RowNames(), (std::vector<std::string>{"A.MP3", "b.mp3", "B2.mp3", "c.Mp3", "\xF0\x9F\x98\x80.mp3",
                                                      "\xEF\xBD\x86.mp3"}));
}

TEST(FileList, NamesShowAsTheHostSpellsThemAndStillNameTheirFiles)
{
    ViewHarness h;
    h.machine.WriteFile("f/M\xC3\xBCller.mp3", Tagged({.title = "T", .artist = "A"}));
    ASSERT_TRUE(h.Start({.lastPath = "C:\\f"}));
    const QTreeWidget* list = h.View().FileList();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString::fromUtf8("M\xC3\xBCller.mp3"));

    // The row is found by its displayed name; the rename must still reach the host file, giving "A
    // - T.mp3" from the artist A and title T.
    h.SelectRows({"M\xC3\xBCller.mp3"});
    h.Command(res::ID_FILE_RENAME);
    EXPECT_TRUE(h.machine.Exists("f/A - T.mp3"));
    EXPECT_FALSE(h.machine.Exists("f/M\xC3\xBCller.mp3"));
}

TEST(FileList, EmptyFolderGivesAnEmptyListAndABareSummary)
{
    ViewHarness h;
    h.machine.MakeDir("empty");
    ASSERT_TRUE(h.Start({.lastPath = "C:\\empty"}));
    EXPECT_TRUE(h.RowNames().empty());
    // With no files, the summary keeps the count and the comma and shows no size after it.
    EXPECT_EQ(h.StatusText(), "0 Dateien, ");
}

TEST(FileList, ColumnsTakeThirtyAndTenPercentOfTheClientWidth)
{
    ViewHarness h;
    ASSERT_TRUE(h.Start());
    QTreeWidget* list = h.View().FileList();
    // Adding the frame on both sides makes the viewport exactly 1000 pixels wide, so the
    // percentages come out whole.
    list->resize(1000 + 2 * list->frameWidth(), 400);
    ASSERT_EQ(list->viewport()->width(), 1000);
    h.View().SizeFileListColumns();
    // 30% of 1000 is 300 and 10% is 100 for each of the seven other columns, so 300 + 7 × 100
    // fills the width exactly.
    EXPECT_EQ(list->columnWidth(0), 300);
    for (int column = 1; column < 8; ++column)
        EXPECT_EQ(list->columnWidth(column), 100) << "column " << column;
    EXPECT_FALSE(list->header()->sectionsClickable());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST(FileList, LayoutSplitsTheViewAQuarterToTheTree)
{
    ViewHarness h;
    ASSERT_TRUE(h.Start());
    h.View().resize(420, 300);
    // The view is 420 by 300 with a 10-pixel margin: 400 pixels of width remain, a quarter (100)
    // go to the tree at x 10, and the list takes 300 from x 110; the height is 300 − 20 = 280.
    EXPECT_EQ(h.View().FolderTree()->geometry(), QRect(10, 10, 100, 280));
    EXPECT_EQ(h.View().FileList()->geometry(), QRect(110, 10, 300, 280));
}
