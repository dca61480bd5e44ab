// config: the settings shown and changed through the window's own store
// functions, the code page checked, the drive table written whole.
#include "CliFixture.h"
#include "CliRun.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Fixture that reads and appends to the raw hive file behind the CLI's settings. Tests can then
// see the exact lines a command stored, and check that a refused command left the file byte for
// byte as it was.
class CliConfig : public CliTest {
protected:
    // Reads in binary, so CRLF line ends and code-page bytes compare exactly as stored; a file
    // that cannot be opened gives an empty string.
    std::string Hive() const
    {
        std::ifstream in(m_machine.HiveFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Adds the text as given, with no separator, so callers bring their own key header and CRLF
    // line ends.
    void AppendToHive(const std::string& lines) const
    {
        std::ofstream(m_machine.HiveFile(), std::ios::binary | std::ios::app) << lines;
    }
    // Header of the code page section, appended with an ACP value to store a code page that
    // `config set` itself would refuse.
    static constexpr const char* kCodePageKey =
        "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n";
};

// A fresh machine shows pattern %1 - %2, prompt off, code page 1252 with no problem text, and a
// stored drive table holding only C: at the machine root.
TEST_F(CliConfig, ShowsTheSettingsTheProgramsUse)
{
    const RunResult shown = RunCli({"config", "--json"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(JsonQuery(shown.out, "(d['rename'], d['prompt'], d['codepage'], d['codepage_problem'], d['drives_stored'])"),
              "('%1 - %2', False, '1252', '', True)");
    EXPECT_EQ(JsonQuery(shown.out, "(d['settings_file'], d['drives'])"),
              "('" + m_machine.HiveFile() + "', [{'letter': 'C:', 'folder': '" + m_machine.Root() + "'}])");
    const RunResult text = RunCli({"config"});
    // Text output pads each name to fifteen characters: "rename" plus nine spaces, "C:" plus
    // thirteen.
    EXPECT_NE(text.out.find("rename         %1 - %2\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("C:             " + m_machine.Root() + "\n"), std::string::npos) << text.out;
}

// The cases share one hive and run in order, each building on what the one before stored. Codepage
// 1251 is set last and put back to 1252 before the rename is checked.
TEST_F(CliConfig, SetChangesOneSettingAndTheProgramsUseIt)
{
    // The dry run below replaces %2 in the stored pattern with this tag's title, Song.
    const TagBytes tag{"Song", "Band", "", "", "", 17};
    Write("r/a.mp3", MakeMp3(&tag));
    // Prompt takes "yes" and stores TRUE, so the printed and stored value is the normalised one,
    // not the text given.
    const struct {
        std::vector<std::string> args;
        std::string out;
        std::string hiveLine; // now in the hive
    } cases[] = {
        {{"config", "set", "rename", "%2 by %1"}, "rename set to %2 by %1\n", "\"Rename\"=\"%2 by %1\""},
        {{"config", "set", "prompt", "yes"}, "prompt set to TRUE\n", "\"Prompt\"=\"TRUE\""},
        {{"config", "set", "prompt", "FALSE"}, "prompt set to FALSE\n", "\"Prompt\"=\"FALSE\""},
        {{"config", "set", "language", "Deutsch"}, "language set to Deutsch\n", "\"Language\"=\"Deutsch\""},
        {{"config", "set", "rename", "Caf\xC3\xA9 %2"}, "rename set to Caf\xC3\xA9 %2\n", "\"Rename\"=\"Caf\xE9 %2\""},
        {{"config", "set", "codepage", "1251"}, "codepage set to 1251\n", "\"ACP\"=\"1251\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const RunResult result = RunCli(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
        // Hive() is read again for the failure message, so it shows the file after the command.
        EXPECT_NE(Hive().find(c.hiveLine), std::string::npos) << Hive();
    }
    // The stored pattern is the one rename takes (in code page 1251 now: 0xE9 reads as a Cyrillic letter).
    ASSERT_EQ(RunCli({"config", "set", "codepage", "1252"}).status, 0);
    // The expected new name holds the pattern as it was given in UTF-8, though the hive holds it
    // in code page bytes: rename reads it back through 1252.
    const RunResult renamed = RunCli({"rename", "--dry-run", Host("r/a.mp3")});
    EXPECT_EQ(renamed.out, Host("r/a.mp3") + " -> " + Host("r/Caf\xC3\xA9 Song.mp3") + "\n") << renamed.err;
    // The prompt value is only the prompt's: the pattern stays.
    EXPECT_EQ(JsonQuery(RunCli({"config", "--json"}).out, "(d['rename'], d['prompt'], d['language'])"),
              "('Caf\xC3\xA9 %2', False, 'Deutsch')");
}

// Each refusal ends with status 2 and names its reason on stderr. The hive must stay byte for byte
// as it was, so nothing is written before a value is checked.
TEST_F(CliConfig, RefusesWhatTheProgramsCouldNotUseAndChangesNothing)
{
    // Taken once, so every case is compared against the same starting file.
    const std::string before = Hive();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"config", "set", "codepage", "65001"}, "codepage: \"65001\" cannot be used: this system knows no such code page"},
        {{"config", "set", "codepage", "500"}, "it does not keep the ASCII characters unchanged"},
        {{"config", "set", "codepage", "932"}, "multi-byte"},
        {{"config", "set", "codepage", "ACP"}, "it is not a code page number"},
        {{"config", "set", "prompt", "maybe"}, "prompt: 'maybe' is not TRUE or FALSE"},
        {{"config", "set", "rename", "\xC5\x81 %1"}, "rename: the text holds a character that code page 1252 cannot hold"},
        {{"config", "set", "language", "../x"}, "language: give the name of a language file"},
        {{"config", "set", "colour", "red"}, "unknown setting 'colour'"},
        {{"config", "set", "M:", Host("nowhere")}, "is not a folder"},
        {{"config", "set", "rename"}, "'config set' needs NAME and VALUE"},
        {{"config", "get", "rename"}, "unknown config action 'get'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult result = RunCli(c.args);
        // Status 2 marks a refused command; a path on no drive ends with 1 instead, as the last
        // test shows.
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(Hive(), before);
    }
}

// Where the language folder is known, a language it holds no file for is
// refused: the window would not start with it. Case is ignored, as the
// window ignores it when it reads the file.
TEST_F(CliConfig, RefusesALanguageTheLanguageFolderLacks)
{
    // Only Deutsch has a language file, and the appended LangPath points at C:\lang, which the C:
    // drive maps to the host's lang folder.
    m_machine.MakeDir("lang");
    Write("lang/Deutsch.qzd", "x");
    AppendToHive("[HKEY_LOCAL_MACHINE\\Software\\Velmora]\r\n\"LangPath\"=\"C:\\\\lang\"\r\n");
    const std::string before = Hive();
    // German has no file there, so the message names the host folder and the file name it looked
    // for.
    const RunResult refused = RunCli({"config", "set", "language", "German"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(Host("lang") + " holds no language file 'German.qzd'"), std::string::npos)
        << refused.err;
    EXPECT_EQ(Hive(), before);
    // "deutsch" matches Deutsch.qzd only because case is ignored; the value is stored as typed,
    // not as the file spells it.
    const RunResult taken = RunCli({"config", "set", "language", "deutsch"});
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_NE(Hive().find("\"Language\"=\"deutsch\""), std::string::npos) << Hive();
}

// A refused code page stops every command but config, which repairs it.
TEST_F(CliConfig, RepairsACodePageTheProgramsRefuse)
{
    Write("m/a.mp3", MakeMp3(nullptr));
    // Code page 500 is written straight into the hive; `config set` would refuse it for changing
    // ASCII.
    AppendToHive(std::string(kCodePageKey) + "\"ACP\"=\"500\"\r\n");
    EXPECT_EQ(RunCli({"list", Host("m")}).status, 2);
    const RunResult shown = RunCli({"config", "--json"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    // config still runs with the refused page and reports the stored value with a problem text
    // naming ASCII.
    EXPECT_EQ(JsonQuery(shown.out, "(d['codepage'], 'ASCII' in d['codepage_problem'])"), "('500', True)");
    // Storing a usable page replaces the bad one, after which list works again.
    const RunResult repaired = RunCli({"config", "set", "codepage", "1250"});
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(RunCli({"list", Host("m")}).status, 0);
}

// Any stored table replaces the defaults: adding a drive stores them too.
TEST_F(CliConfig, AddingADriveWritesTheWholeTable)
{
    m_machine.MakeDir("music");
    // The letter is given in lower case and the folder with a trailing slash; the reply shows M:
    // and the folder without the slash.
    const RunResult added = RunCli({"config", "--json", "set", "m:", Host("music/")});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(JsonQuery(added.out, "(d['name'], d['value'])"), "('M:', '" + Host("music") + "')");
    EXPECT_EQ(JsonQuery(RunCli({"config", "--json"}).out, "[(e['letter'], e['folder']) for e in d['drives']]"),
              "[('C:', '" + m_machine.Root() + "'), ('M:', '" + Host("music") + "')]");

    // Without a stored table, the defaults of the moment are written with the new drive.
    std::ofstream(m_machine.HiveFile(), std::ios::binary | std::ios::trunc)
        << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmora\\Sonadex Pro]\r\n\"Rename\"=\"%1\"\r\n";
    // The drive letters shown while no table is stored, kept so the table written with M: must
    // hold exactly these besides it.
    const std::string defaults = JsonQuery(RunCli({"config", "--json"}).out, "[e['letter'] for e in d['drives']]");
    ASSERT_EQ(RunCli({"config", "set", "M:", Host("music")}).status, 0);
    const RunResult after = RunCli({"config", "--json"});
    EXPECT_EQ(JsonQuery(after.out, "d['drives_stored']"), "True");
    EXPECT_EQ(JsonQuery(after.out, "[e['letter'] for e in d['drives'] if e['letter'] != 'M:']"), defaults);
    // The default C: is stored with the folder /, under a DosDevices name written with doubled
    // backslashes.
    EXPECT_NE(Hive().find("\"\\\\DosDevices\\\\C:\"=\"/\"\r\n"), std::string::npos) << Hive();
}

TEST_F(CliConfig, APathOnNoDriveNamesTheDrivesAndHowToAddOne)
{
    // /proc/version lies under no drive's folder, so show fails with 1 and lists each drive with
    // its folder and how to add one.
    const RunResult result = RunCli({"show", "/proc/version"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "sonadex-cli: /proc/version: not on any drive (the drives are C: " + m_machine.Root() +
                              "; add one with: sonadex-cli config set LETTER: FOLDER)\n");
}

} // namespace
