#include "support/HttpServer.h"
#include "support/ImageFiles.h"
#include "support/RunCommand.h"
#include "support/Test.h"
#include "zelvar/model/DataSourceCollector.h"

#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace zelvar {
namespace {

using test::Column;
using test::Outcome;
using test::Quoted;
using test::Zelvar;

struct Command : testing::Test {
    void SetUp() override {
        test::WriteImage(folder / "grey.tif", {.width = 60, .height = 30, .type = GDT_UInt16});
        folder.Write("notes.txt", "12345");
        folder.Folder("sub");
    }
    test::TempFolder folder;
};

TEST_F(Command, LsPrintsARowALineWithKindSizeTimeNameAndPath) {
    Outcome const ls = Zelvar({"ls", folder.Path()}); // by name
    EXPECT_EQ(ls.exitCode, 0);
    EXPECT_THAT(ls.out, HasSubstr("folder\t-1\t-\tsub\t" + folder / "sub\n"));
    EXPECT_THAT(ls.out, HasSubstr("file\t5\t"));
    EXPECT_LT(ls.out.find("grey.tif"), ls.out.find("notes.txt"));
    EXPECT_EQ(Zelvar({"ls", folder.Path(), "--folders"}).out, "folder\t-1\t-\tsub\t" + folder / "sub\n");
    EXPECT_EQ(Zelvar({"ls", folder.Path(), "--recursive", "--filter", "*.none"}).out, "");
}

TEST_F(Command, LsSortsAsAskedWithFoldersFirst) {
    test::TempFolder const files;
    auto const write = [&files](char const *name, char const *bytes, std::time_t seconds) {
        timespec const times[] = {{seconds, 0}, {seconds, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, files.Write(name, bytes).c_str(), times, 0), 0);
    };
    write("part10.txt", "1", 1'000'000'000);
    write("Part2.txt", "333", 900'000'000);
    write("a.txt", "22", 1'100'000'000);
    test::Rows<char const *, std::vector<std::string>> const cases = {{"name", {"a.txt", "Part2.txt", "part10.txt"}},
                                                                      {"size", {"part10.txt", "a.txt", "Part2.txt"}},
                                                                      {"date", {"Part2.txt", "part10.txt", "a.txt"}}};
    for (auto const &[sort, names] : cases) {
        SCOPED_TRACE(sort);
        EXPECT_EQ(Column(Zelvar({"ls", files.Path(), "--sort", sort}).out, 3), names);
        std::vector<std::string> const reversed(names.rbegin(), names.rend());
        EXPECT_EQ(Column(Zelvar({"ls", files.Path(), "--sort", sort, "--descending"}).out, 3), reversed);
    }
    EXPECT_THAT(Column(Zelvar({"ls", files.Path(), "--sort=date"}, "TZ=UTC").out, 2),
                ElementsAre("1998-07-09T16:00:00", "2001-09-09T01:46:40", "2004-11-09T11:33:20"));
}

TEST_F(Command, WhatLsPrintsOfAContainerIsAPlaceForTheOthers) {
    test::WritePages(folder / "pages with blanks.tif", 3);
    Outcome const ls = Zelvar({"ls", folder / "pages with blanks.tif"});
    EXPECT_THAT(Column(ls.out, 0), ElementsAre("node", "node", "node")) << ls.out << ls.err;
    for (std::string const &path : Column(ls.out, 4)) {
        Outcome const info = Zelvar({"info", path, "--preview", folder / "page.png"});
        EXPECT_EQ(info.exitCode, 0) << path << info.err;
        EXPECT_THAT(info.out, HasSubstr("Image Width\t")) << path;
        EXPECT_EQ(info.out.find("not available"), std::string::npos);
    }
}

TEST_F(Command, LsThatFindsNothingSaysSoByItsExitCodeAlone) {
    std::vector<std::vector<std::string>> const cases = {{"ls", folder / "sub"},
                                                         {"ls", folder / "notes.txt"},
                                                         {"ls", folder / "sub", "--recursive", "--filter", "*.tif"},
                                                         {"ls", folder / "sub", "--folders"}};
    for (std::vector<std::string> const &words : cases) {
        Outcome const ls = Zelvar(words);
        EXPECT_EQ(ls.out + ls.err, "") << testing::PrintToString(words);
        EXPECT_EQ(ls.exitCode, 1) << testing::PrintToString(words);
    }
    Outcome const json = Zelvar({"ls", folder / "sub", "--json"});
    EXPECT_EQ(json.out, "[\n]\n");
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(Zelvar({"ls", folder.Path(), "--json"}).exitCode, 0);
}

TEST_F(Command, NamesWithAnyBytesStayOnOneLineInValidJsonAndAreTakenBack) {
    test::TempFolder const odd;
    test::WriteImage(odd / "line\nfeed\xff.tif", {.width = 60, .height = 30});
    test::WriteImage(odd / "other\\x0A.tif", {.width = 61, .height = 30});
    odd.Write(R"(a"b\c.txt)", "x");
    Outcome const lines = Zelvar({"ls", odd.Path()});
    EXPECT_THAT(lines.out, HasSubstr("\tline\\x0Afeed\xff.tif\t"));
    EXPECT_THAT(lines.out, HasSubstr("\tother\\x5Cx0A.tif\t"));
    EXPECT_THAT(lines.out, HasSubstr("\t" + odd / R"(a"b\c.txt)" + "\n"));
    Outcome const json = Zelvar({"ls", odd.Path(), "--json"});
    EXPECT_THAT(json.out, HasSubstr(R"("name": "line\u000afeed\\xFF.tif")"));
    EXPECT_THAT(json.out, HasSubstr(R"("name": "a\"b\\c.txt")"));
    for (char const *printed : {"line\\x0Afeed\xff.tif", "line\nfeed\\xFF.tif"})
        EXPECT_THAT(Zelvar({"info", odd / printed}).out, HasSubstr("Image Width\t60"));
    for (char const *name : {"other\\x5Cx0A.tif", "other\\x0A.tif"})
        EXPECT_THAT(Zelvar({"info", odd / name}).out, HasSubstr("Image Width\t61"));
}

TEST_F(Command, InfoPrintsPropertiesAndWritesThePreview) {
    Outcome const info = Zelvar({"info", folder / "grey.tif", "--preview", folder / "p.png"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("Image Width\t60\nImage Height\t30\nData Type\t16 bit unsigned\n"));
    EXPECT_EQ(test::ReadFile(folder / "p.png").substr(1, 23).replace(3, 12, ""),
              std::string("PNG\0\0\0\x3c\0\0\0\x1e", 11))
        << "60 x 30";
    // No larger than the image, and its bytes as they are, however many parts they are written in and however the file
    // is called.
    for (int const height : {1, 300}) {
        auto const sample = [](int channel, int x, int y) { return (x * x + y * 37 + channel * 99) & 255; };
        test::WriteImage(folder / "colors.tif", {.width = 500, .height = height, .channels = 3, .sample = sample});
        DString const path = folder / "c\xff.png";
        ASSERT_EQ(Zelvar({"info", folder / "colors.tif", "--preview", path}).exitCode, 0);
        GDALDatasetH const picture = GDALOpen(path.c_str(), GA_ReadOnly);
        ASSERT_NE(picture, nullptr);
        Outcome const wrong = Zelvar({"info", folder / "colors.tif", "--preview", path, "--slice", "2"});
        EXPECT_EQ(wrong.exitCode, 3);
        EXPECT_THAT(wrong.err, HasSubstr("there is no slice 2, the image has 1"));
        for (int channel = 0; channel < 3; ++channel)
            for (int y = 0; y < height; ++y) {
                std::vector<unsigned char> row(500);
                ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(picture, channel + 1), GF_Read, 0, y, 500, 1, row.data(), 500,
                                       1, GDT_Byte, 0, 0),
                          CE_None);
                for (int x = 0; x < 500; ++x)
                    ASSERT_EQ(row[static_cast<std::size_t>(x)], sample(channel, x, y)) << x << ' ' << y;
            }
        GDALClose(picture);
    }
    DString const alone = folder / "alone.png";
    ASSERT_EQ(
        Zelvar({"info", folder / "colors.tif", "--preview", alone, "--channel", "3", "--stretch", "full"}).exitCode, 0);
    GDALDatasetH const grey = GDALOpen(alone.c_str(), GA_ReadOnly);
    std::vector<unsigned char> pixel(3);
    ASSERT_EQ(GDALDatasetRasterIO(grey, GF_Read, 7, 0, 1, 1, pixel.data(), 1, 1, GDT_Byte, 3, nullptr, 0, 0, 0),
              CE_None);
    EXPECT_EQ(pixel, std::vector<unsigned char>(3, 49 + 198)) << "of bytes from 0 to 255 all is shown as it is";
    GDALClose(grey);
    Outcome const plain = Zelvar({"info", folder / "notes.txt", "--preview", folder / "q.png"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_THAT(plain.out, HasSubstr("Preview is not available\n"));
    EXPECT_EQ(plain.out.find("Image Width"), std::string::npos);
    EXPECT_EQ(plain.out.find("Text Encoding"), std::string::npos);
    EXPECT_THAT(Zelvar({"info", folder.Write("old.csv", "\xFC\n")}).out,
                HasSubstr("Text Encoding\twindows-1252 (assumed)\n"));
}

TEST_F(Command, InfoTellsWhatLiesInADataSetAndWhyAnotherIsRefused) {
    test::TempFolder const sets;
    test::WriteLayers(sets / "b.gdb", "OpenFileGDB", {"one", "two"});
    EXPECT_THAT(Zelvar({"info", sets / "b.gdb"}).out, HasSubstr("Node\t" + sets / "b.gdb?LAYER=two\n"));
    EXPECT_THAT(Zelvar({"table", sets / "b.gdb?LAYER=two", "--print"}).out, HasSubstr("value"));
    sets.Write("broken.zarr/.zgroup", "{");
    EXPECT_THAT(Zelvar({"info", sets / "broken.zarr"}).err, HasSubstr("JSON parsing error"));
    Outcome const refused =
        Zelvar({"info", sets.Write("a.vrt", "<VRTDataset rasterXSize='1' rasterYSize='1'><VRTRasterBand><SimpleSource>"
                                            "<SourceFilename>http://127.0.0.1:1/a.tif</SourceFilename></SimpleSource>"
                                            "</VRTRasterBand></VRTDataset>")});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_THAT(refused.err, HasSubstr("a local file never uses the network"));
}

TEST_F(Command, ExitCodesTellUsageFromFailure) {
    test::WriteImage(folder / "noise.tif", {.width = 400, .height = 400, .sample = [](int, int x, int y) {
                                                return x * y * (x + 3 * y) % 251;
                                            }});
    test::Rows<std::vector<std::string>, int> const cases = {
        {std::vector<std::string>(), 2},
        {{"nonsense"}, 2},
        {{"ls"}, 2},
        {{"ls", folder.Path(), "--sort", "colour"}, 2},
        {{"ls", ""}, 3},
        {{"ls", folder.Path(), "--", "--json"}, 2},
        {{"info"}, 2},
        {{"info", ""}, 3},
        {{"info", folder / "nowhere.tif"}, 3},
        {{"info", folder / "grey.tif", "--preview"}, 2},
        {{"info", folder / "grey.tif", "--preview", folder / "p.png", "--slice", "0"}, 2},
        {{"info", folder / "grey.tif", "--channel", "1"}, 2},
        {{"info", folder / "grey.tif", "--preview", folder / "no/folder/p.png"}, 3},
        {{"info", folder / "noise.tif", "--preview", "/dev/full"}, 3},
        {{"sources", "more"}, 2},
        {{"open", folder / "nowhere"}, 3},
        {{"open", folder.Path(), "--for", "nothing"}, 2},
        {{"open", folder.Path(), "--size", "big"}, 2},
        {{"open", folder / "sub", "--accept"}, 1}, // nothing there that OK could take
        {{"open", folder.Path(), "--select", "grey.tif", "--accept", "--shot", folder / "no/folder/s.png"}, 3},
        {{"--help"}, 0},
        {{"ls", "--help"}, 0},
        {{"ls", folder.Path(), "--", "--help"}, 2},
        {{"--version"}, 0}};
    for (auto const &[words, exitCode] : cases) {
        Outcome const outcome = Zelvar(words);
        EXPECT_EQ(outcome.exitCode, exitCode) << testing::PrintToString(words);
        EXPECT_EQ(outcome.err.empty(), exitCode == 0);
    }
}

TEST_F(Command, OpenPrintsAMonikerALineAndSeveralOnlyWithMultiple) {
    test::WriteImage(folder / "b c.tif");
    std::vector<std::string> words{"open",     folder.Path(), "--select", "grey.tif",
                                   "--select", "b c.tif",     "--accept", "--multiple"};
    Outcome const both = Zelvar(words);
    EXPECT_EQ(both.exitCode, 0) << both.err;
    EXPECT_THAT(Split(both.out, '\n'), testing::UnorderedElementsAre(folder / "grey.tif", folder / "b c.tif", ""));
    words.pop_back();
    EXPECT_EQ(Zelvar(words).exitCode, 2);
    std::string const list = folder.Write("list.txt", "# kept\ngrey.tif\n" + folder / "b c.tif" + "\n");
    std::string const none = folder.Write("none.txt", std::string("a\0b", 3));
    EXPECT_EQ(Zelvar({"open", "--multiple", "--basket", list, "--accept"}).out,
              folder / "grey.tif\n" + folder / "b c.tif\n");
    EXPECT_EQ(Zelvar({"open", "--multiple", "--basket", none, "--accept"}).exitCode, 3);
    EXPECT_EQ(Zelvar({"open", "--basket", list}).exitCode, 2);
}

TEST_F(Command, OpenStartsInTheFolderOfAFileAndFindsRowsInSubfolders) {
    EXPECT_EQ(Zelvar({"open", folder.Path()}).exitCode, 1) << "nobody presses anything";
    std::string const shot = folder / "shot.png";
    Outcome const open =
        Zelvar({"open", folder / "notes.txt", "--select=grey.tif", "--accept", "--shot", shot, "--size", "1000x700"});
    EXPECT_EQ(open.out, folder / "grey.tif\n") << open.err;
    EXPECT_EQ(test::ReadFile(shot).substr(1, 3), "PNG");
    EXPECT_EQ(test::ReadFile(shot).substr(16, 8), (std::string{0, 0, '\x03', '\xE8', 0, 0, '\x02', '\xBC'}));
    test::WriteImage(folder / "sub/deep.tif");
    Outcome const deep = Zelvar({"open", folder.Path(), "--recursive", "--select", "deep.tif", "--accept"});
    EXPECT_EQ(deep.out, folder / "sub/deep.tif\n") << deep.err;
}

TEST_F(Command, AFullDiskIsNoSuccess) {
    for (std::vector<std::string> const &words : {std::vector<std::string>{"ls", folder.Path()}, {"--help"}}) {
        Outcome const full = Zelvar(words, {}, "/dev/full");
        EXPECT_EQ(full.exitCode, 3) << words.front();
        EXPECT_EQ(full.err, "zelvar: cannot write the output\n");
    }
}

/// The places of a user who has one definition, of an image in `folder`.
class DefinitionOf {
public:
    explicit DefinitionOf(test::TempFolder const &folder) {
        m_folder.Write("places.xml", "<DataSources><DataSource name='My &amp; maps' url='" + folder / "grey.tif" +
                                         "'><Parameters/><BDIDriver id='GTiff'/></DataSource></DataSources>");
    }
    [[nodiscard]] test::TempFolder const &Folder() const { return m_folder; }
    [[nodiscard]] std::string Variable() const { return "ZELVAR_DEFINITIONS_DIR=" + Quoted(m_folder.Path()); }

private:
    test::TempFolder m_folder;
};

TEST_F(Command, ADefinitionIsARowOfTheSourcesAndAPlace) {
    DefinitionOf const definition(folder);
    Favorites::Add(folder.Path());
    EXPECT_THAT(Zelvar({"sources"}, definition.Variable()).out,
                testing::AllOf(HasSubstr("Drives\t"), HasSubstr("Data Sources\tMy & maps\t"),
                               testing::EndsWith("\t" + folder.Path() + "\n")));
    Favorites::Remove(folder.Path());
    Outcome const info = Zelvar({"info", "source:My & maps"}, definition.Variable());
    EXPECT_THAT(info.out, HasSubstr("Image Width\t60\n")) << info.err;
    definition.Folder().Write("broken.xml", "<DataSources><DataSource name='x'");
    EXPECT_EQ(Zelvar({"sources"}, definition.Variable()).exitCode, 0);
}

TEST_F(Command, WhatCannotBeReadIsToldInALineAndEndsWithThree) {
    DefinitionOf const definition(folder);
    std::string const image = folder / "grey.tif";
    std::filesystem::remove(image);
    std::pair<std::vector<std::string>, std::string> const cases[] = {
        {{"ls", "source:My & maps"}, "read 'source:My & maps' at '" + image + "': No such file or directory"},
        {{"info", "source:My & maps"}, "read 'source:My & maps' at '" + image + "': No such file or directory"},
        {{"ls", "source:nobody"}, "read 'source:nobody': there is no such definition"},
        {{"ls", "--json", "smb://127.0.0.1:9/a\nb"}, "read 'smb://127.0.0.1:9/a\\x0Ab': its server does not answer"},
        {{"info", "smb://127.0.0.1:9/a.tif"}, "open 'smb://127.0.0.1:9/a.tif': its server does not answer"},
        {{"ls", image}, "read '" + image + "': No such file or directory"}};
    for (auto const &[words, why] : cases) {
        Outcome const outcome = Zelvar(words, definition.Variable());
        EXPECT_EQ(outcome.out + outcome.err, "zelvar: cannot " + why + "\n");
        EXPECT_EQ(outcome.exitCode, 3) << why;
    }
    std::string const deep = folder / folder.TooDeepFolders();
    Outcome const rest = Zelvar({"ls", folder.Path(), "--recursive"});
    EXPECT_THAT(Column(rest.out, 3), ElementsAre("notes.txt"));
    EXPECT_THAT(rest.err, testing::MatchesRegex("zelvar: cannot read '" + deep + "/[^\n]*': File name too long\n"));
    EXPECT_EQ(rest.exitCode, 3);
}

TEST_F(Command, APasswordIsUsedAndNowhereToBeSeen) {
    test::HttpServer server;
    server.Demand("dTpUT1BTRUNSRVQ="); // u:TOPSECRET
    server.Serve("/d/", "<title>Index of /d/</title><a href='a.tif'>a.tif</a> 02-Jan-2024 10:00 1234", "text/html");
    server.Serve("/d/a.tif", test::ReadFile(folder / "grey.tif"));
    std::string const host = "127.0.0.1:" + std::to_string(server.Port());
    std::string const typed = "http://u:TOPSECRET@" + host + "/d/";
    std::string const shown = "http://u@" + host + "/d/a.tif";
    test::TempFolder const places;
    places.Write("places.xml",
                 "<DataSources><DataSource name='Web' url='http://${user}:${password}@" + host +
                     "/d/'><Parameters>user=u;password=TOPSECRET</Parameters></DataSource><DataSource "
                     "name='Dead' url='http://u:${password}@127.0.0.1:1/d/'><Parameters>password=TOPSECRET"
                     "</Parameters></DataSource></DataSources>");
    std::string const variables = "ZELVAR_DEFINITIONS_DIR=" + Quoted(places.Path()) +
                                  " ZELVAR_LOG=" + Quoted(folder / "log") +
                                  " ZELVAR_LOG_LEVEL=9 ZELVAR_SETTINGS=" + Quoted(folder / "s");
    test::Rows<std::vector<std::string>, int, std::string> const cases = {
        {{"ls", typed}, 0, "node\t1234\t2024-01-02T10:00:00\ta.tif\t" + shown + "\n"},
        {{"ls", "--json", "source:Web"}, 0, "\"path\": \"" + shown},
        {{"info", typed + "a.tif"}, 0, "Image Width\t60\n"},
        {{"open", typed, "--select", "a.tif", "--accept"}, 0, shown},
        {{"sources"}, 0, "Data Sources\tWeb\t"},
        {{"ls", "http://u:TOPSECRET@127.0.0.1:1/d/"}, 3, "read 'http://u:***@127.0.0.1:1/d/': "},
        {{"ls", "source:Dead"}, 3, "read 'source:Dead' at 'http://u@127.0.0.1:1/d/': "},
        {{"info", "source:Dead"}, 3, "127.0.0.1:1 refuses connections"},
        {{"info", typed + "b.tif?PWD=TOPSECRET"}, 3, "404"}};
    for (auto const &[words, code, expected] : cases) {
        Outcome const outcome = Zelvar(words, variables + " TZ=UTC");
        std::string const told = outcome.out + outcome.err;
        EXPECT_EQ(outcome.exitCode, code) << told;
        EXPECT_THAT(told, testing::AllOf(HasSubstr(expected), testing::Not(HasSubstr("TOPSECRET"))));
    }
    for (auto const &entry : std::filesystem::directory_iterator(folder.Path())) {
        std::string const bytes = entry.is_regular_file() ? test::ReadFile(entry.path()) : std::string();
        EXPECT_THAT(bytes, testing::Not(HasSubstr("TOPSECRET"))) << entry.path();
    }
}

TEST_F(Command, TheLogHasALineAMessageUpToTheLevelAskedFor) {
    DefinitionOf const definition(folder);
    auto const linesAt = [&](char const *level) {
        std::filesystem::remove(folder / "log");
        std::ignore =
            Zelvar({"info", "source:My & maps"},
                   definition.Variable() + " ZELVAR_LOG=" + Quoted(folder / "log") + " ZELVAR_LOG_LEVEL=" + level);
        return Split(test::ReadFile(folder / "log"), '\n');
    };
    std::vector<DString> const lines = linesAt("3");
    ASSERT_GT(lines.size(), 1U);
    EXPECT_EQ(lines.back(), ""); // the last line is whole
    EXPECT_EQ(std::filesystem::status(folder / "log").permissions(), std::filesystem::perms(0600));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_THAT(lines[i], testing::ContainsRegex("^[0-9-]+T[0-9:.]+ [[][0-3][]] "));
    EXPECT_LT(linesAt("2").size(), lines.size());
    EXPECT_EQ(linesAt("0"), std::vector<DString>{""});
}

} // namespace
} // namespace zelvar
