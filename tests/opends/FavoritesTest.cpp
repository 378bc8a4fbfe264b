#include "support/ImageFiles.h"
#include "support/OpenDialogHand.h"
#include "support/RealDrivers.h"
#include "support/Told.h"
#include "zelvar/base/DFileFrmt.h"
#include "zelvar/data/BDINode.h"
#include "zelvar/model/DataSourceCollector.h"
#include "zelvar/model/NtwDataSourceItem.h"
#include "zelvar/opends/BasketStrip.h"
#include "zelvar/opends/DSDataSourceWnd.h"
#include "zelvar/opends/DataSourceList.h"
#include "zelvar/opends/FavoriteRows.h"
#include "zelvar/opends/OpenSearch.h"
#include "zelvar/opends/search/SearchForm.h"
#include "zelvar/opends/search/StoredSearch.h"
#include "zelvar/platform/ui/Text.h"
#include "zelvar/settings/Project.h"

#include <QtWidgets/QInputDialog>

#include <filesystem>

namespace zelvar::test {
namespace {

using Kind = Favorite::Kind;
using Texts = std::vector<DString>;

void ForgetAll() {
    for (Favorite const &favorite : FavoriteBook::Read())
        FavoriteBook::Remove(favorite);
}

Texts Shown() {
    Texts names;
    for (Favorite const &favorite : FavoriteBook::Read())
        names.push_back((favorite.group.empty() ? "" : favorite.group + "/") + favorite.ShownName());
    return names;
}

TEST(FavoritesOfAnything, StandBesideTheFoldersThatOtherProgramsKnow) {
    ForgetAll();
    Favorites::Add("/data/old");
    Favorite const table{Kind::Data, "/db/x.gpkg?LAYER=a b%20c"};
    FavoriteBook::Add(table);
    FavoriteBook::Add({.target = "/data/new", .name = "New one", .group = "G"});
    FavoriteBook::Add({.target = "/DATA/NEW"});
    EXPECT_THAT(Favorites::All(), ElementsAre("/data/old", "/data/new")) << "places alone, once";
    EXPECT_THAT(Shown(), ElementsAre("old", "x.gpkg?LAYER=a b%20c", "G/New one"));
    Favorites::Add("/");
    EXPECT_THAT(Shown(), ElementsAre("old", "x.gpkg?LAYER=a b%20c", "G/New one", "/")) << "others come behind";
    FavoriteBook::Remove({.target = "/"});
    FavoriteBook::MoveBefore({.target = "/data/old"}, Favorite{.target = "/data/new"});
    EXPECT_THAT(Shown(), ElementsAre("x.gpkg?LAYER=a b%20c", "G/old", "G/New one"));
    FavoriteBook::Change(table, "Plots \xFF\n", "");
    FavoriteBook::MoveBefore(table, std::nullopt);
    EXPECT_THAT(Shown(), ElementsAre("G/old", "G/New one", "Plots \xFF\n"));
    Favorites::Remove("/data/new"); // by another program
    EXPECT_THAT(Shown(), ElementsAre("G/old", "Plots \xFF\n"));
    FavoriteBook::Remove({.target = "/data/OLD"});
    EXPECT_THAT(Favorites::All(), IsEmpty());
    FavoriteBook::Add({Kind::Data, "https://ann:MARKER@lab/x%20y.tif?A=/b"});
    EXPECT_EQ(FavoriteBook::Read().back().ShownName(), "x y.tif");
    EXPECT_THAT(FavoriteBook::Read().back().target, testing::Not(HasSubstr("MARKER")));
    ForgetAll();
    EXPECT_THAT(FavoriteBook::Read(), IsEmpty());
}

TEST(FavoritesOfAnything, OfAProjectComeBeforeThoseOfAll) {
    ForgetAll();
    FavoriteBook::Add({.target = "/data/all"});
    FavoriteBook::Add({Kind::Data, "/data/x.tif"});
    SetProject("Cells: 7 @ lab");
    FavoriteBook::Add({.target = "/data/mine"});
    FavoriteBook::Add({Kind::Data, "/data/x.tif", "X"});
    EXPECT_THAT(Shown(), ElementsAre("mine", "X", "all"));
    EXPECT_THAT(Favorites::All(), ElementsAre("/data/all"));
    FavoriteBook::MoveBefore(FavoriteBook::Read()[2], FavoriteBook::Read()[0]);
    EXPECT_THAT(Shown(), ElementsAre("mine", "X", "all"));
    SetProject("another");
    EXPECT_THAT(Shown(), ElementsAre("all", "x.tif"));
    SetProject("Cells: 7 @ lab");
    ForgetAll();
    SetProject("");
    EXPECT_THAT(Shown(), ElementsAre("x.tif"));
    ForgetAll();
}

struct FavoritesInDialog : testing::Test {
    FavoritesInDialog() {
        UseRealDrivers();
        ForgetAll();
        for (char const *const name : {"a", "b"}) {
            DString const place = folder.Folder(name);
            WriteImage(place + "/x.tif");
            WriteImage(place + "/y.tif");
        }
    }
    ~FavoritesInDialog() override {
        ForgetAll();
        EXPECT_THAT(told.Take(), IsEmpty());
    }
    int Run(std::function<void(DlgOpenDS &, DataSourceList &)> const &act, unsigned features = kOpenAll) {
        DlgOpenDS::SetFeatures(features);
        dialog.reset(DlgOpenDS::CreateDialogObject({&all}, &all, DT_DATA, nullptr, nullptr));
        dialog->SetBDIFilter(BDINode_Raster);
        dialog->OfferBasket(true);
        dialog->SetInitDir((folder / "a").c_str());
        return RunWhen(
            *dialog, [&] { return dialog->MainList() != nullptr && RowOf(*dialog->MainList(), "y.tif") >= 0; },
            [&] {
                dialog->DataSourceWnd()->SwitchToDataSourceView();
                QCoreApplication::processEvents();
                act(*dialog, *dialog->SourceList());
            });
    }
    static int RowNamed(DataSourceList const &list, DString const &text) {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (dynamic_cast<FavoriteItem const *>(list.ItemAt(row).get()) != nullptr &&
                platform::ToDString(list.ShownText(row, 0)) == text)
                return row;
        return -1;
    }
    static void ClickRow(DataSourceList &list, DString const &text) {
        int const row = RowNamed(list, text);
        ASSERT_GE(row, 0) << text;
        list.EnsureVisible(row);
        Rect const rect = list.GetItemRect(row);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.left + 40, (rect.top + rect.bottom) / 2));
    }
    [[nodiscard]] bool IsShown(char const *name) const {
        DSListCtrl::ItemList roots;
        dialog->MainList()->GetRootItems(roots);
        return roots.size() == 1 && roots.front()->GetPath() == folder / name && dialog->MainList()->GetNumRow() > 0;
    }
    /// Answers the question for a text that comes next.
    static auto Answer(char const *text) {
        return OnNextDialog([=](QWidget &window) {
            auto &question = dynamic_cast<QInputDialog &>(window);
            question.setTextValue(text);
            question.accept();
        });
    }

    TempFolder folder;
    Told told;
    DialogPtr dialog;
    DFileFrmt all{"", "All Files (*.*)", "*.*"};
};

TEST_F(FavoritesInDialog, OpenWhatTheyStandForAndTouchNothingBefore) {
    DString const lost = folder.Folder("lost");
    FavoriteBook::Add({.target = lost});
    FavoriteBook::Add({.target = folder / "b", .name = "Bees", .group = "Project"});
    FavoriteBook::Add({Kind::Data, folder / "a/x.tif"});
    std::filesystem::remove(lost);
    Run([&](DlgOpenDS &, DataSourceList &list) {
        EXPECT_EQ(dynamic_cast<FavoriteItem &>(*list.ItemAt(RowNamed(list, "Bees"))).Target(), nullptr);
        ClickRow(list, "Bees");
        EXPECT_TRUE(Eventually([&] { return IsShown("b"); }));
        Shot(*dialog, "DlgOpenDS-favorites");
        ClickRow(list, "x.tif");
        auto const isPicked = [&] {
            DSListCtrl::ItemList items;
            dialog->MainList()->GetSelectedItems(items);
            return IsShown("a") && items.size() == 1 && items.front()->GetName() == "x.tif";
        };
        EXPECT_TRUE(Eventually(isPicked));
        dialog->DataSourceWnd()->SwitchToDataSourceView();

        ClickRow(list, "lost");
        EXPECT_TRUE(Eventually([&] { return RowNamed(list, "lost (unreachable)") >= 0; }));
        Shot(*dialog, "DlgOpenDS-dead-favorite");
        std::filesystem::create_directory(lost);
        WriteImage(lost + "/z.tif");
        list.ResetSelectedItems(); // tried again
        EXPECT_TRUE(Eventually([&] { return IsShown("lost"); }));
        EXPECT_GE(RowNamed(list, "lost"), 0);
        dialog->DataSourceWnd()->SwitchToDataSourceView();

        DString const file = folder / "a/x.tif";
        std::filesystem::remove(file);
        ClickRow(list, "x.tif");
        EXPECT_TRUE(Eventually([&] { return RowNamed(list, "x.tif (unreachable)") >= 0; }));
        EXPECT_THAT(told.Take(), ElementsAre(HasSubstr("Cannot access '" + file)));
        WriteImage(file);
        ClickRow(list, "x.tif (unreachable)");
        EXPECT_TRUE(Eventually(isPicked));
        EXPECT_GE(RowNamed(list, "x.tif"), 0);
    });
}

TEST_F(FavoritesInDialog, ANodeIsSelectedInWhatItLiesIn) {
    WriteGroups(folder / "g.nc");
    DString nodePath;
    Run([&](DlgOpenDS &open, DataSourceList &) {
        open.GoToDir(folder / "g.nc?GROUP=outer", true);
        ASSERT_TRUE(Eventually([&] { return open.MainList()->GetNumRow() > 1; }));
        nodePath = open.MainList()->ItemAt(1)->GetPath();
    });
    FavoriteBook::Add(
        {Kind::Data, nodePath + (nodePath.find('?') == DString::npos ? "?" : "&") + "NUM_THREADS=2", "one"});
    for (unsigned const features : {kOpenAll + 0U, kOpenFavorites + 0U})
        Run(
            [&](DlgOpenDS &open, DataSourceList &list) {
                ClickRow(list, "one");
                EXPECT_TRUE(Eventually([&] {
                    DSListCtrl::ItemList items;
                    open.MainList()->GetSelectedItems(items);
                    return items.size() == 1 && items.front()->GetPath() == nodePath;
                })) << nodePath;
            },
            features);
}

TEST_F(FavoritesInDialog, AreMadeNamedGroupedMovedAndRemoved) {
    Run([&](DlgOpenDS &open, DataSourceList &list) {
        FavoriteRows &rows = *list.OfferedFavorites();
        Click(platform::GetDlgItem<QPushButton>(open, kFavoritesId)); // the folder that is shown
        rows.Add({Kind::Data, folder / "b/y.tif"});
        rows.Add({.target = folder / "b"});
        EXPECT_THAT(Shown(), ElementsAre("a", "y.tif", "b"));
        ClickRow(list, "b");
        auto const press = [&](Qt::Key key, Qt::KeyboardModifiers keys = {}) {
            list.setFocus();
            QTest::keyClick(&list, key, keys);
        };
        press(Qt::Key_Up, Qt::AltModifier);
        EXPECT_THAT(Shown(), ElementsAre("a", "b", "y.tif"));
        press(Qt::Key_Up, Qt::AltModifier);
        press(Qt::Key_Up, Qt::AltModifier);
        EXPECT_THAT(Shown(), ElementsAre("b", "a", "y.tif"));
        press(Qt::Key_Down, Qt::AltModifier);
        EXPECT_THAT(Shown(), ElementsAre("a", "b", "y.tif"));
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), RowNamed(list, "b"));
        auto const named = Answer("  Bees ");
        press(Qt::Key_F2);
        EXPECT_TRUE(*named);
        EXPECT_THAT(Shown(), ElementsAre("a", "Bees", "y.tif"));
        auto const unnamed = Answer("b");
        press(Qt::Key_F2);
        EXPECT_TRUE(*unnamed);
        EXPECT_THAT(Shown(), ElementsAre("a", "b", "y.tif"));
        FavoriteBook::Change(FavoriteBook::Read()[0], "", "G");
        list.ListFavoritesAgain();
        auto const drag = [&](char const *what, char const *to, double part) {
            for (char const *row : {what, to}) // wherever many drives have pushed them
                list.EnsureVisible(RowNamed(list, row));
            auto const at = [&](char const *text, double down) {
                Rect const rect = list.GetItemRect(RowNamed(list, text));
                return QPoint(rect.left + 40, rect.top + static_cast<int>(down * list.RowHeight()));
            };
            list.EnsureVisible(RowNamed(list, "a")); // the last, of a window that is as small as it was remembered
            QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at(what, 0.5));
            QTest::mouseMove(list.viewport(), at(to, part) + QPoint(30, 0));
            QTest::mouseMove(list.viewport(), at(to, part));
            QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at(to, part));
        };
        drag("y.tif", "b", 0.1);
        EXPECT_THAT(Shown(), ElementsAre("G/a", "y.tif", "b"));
        drag("y.tif", "a", 0.9);
        EXPECT_THAT(Shown(), ElementsAre("G/a", "b", "G/y.tif")) << "of that heading now";
        drag("a", "b", 0.9);
        EXPECT_THAT(Shown(), ElementsAre("b", "G/y.tif", "a"));
        FavoriteBook::Change(FavoriteBook::Read()[1], "", "");
        list.ListFavoritesAgain();
        ClickRow(list, "b");
        press(Qt::Key_Delete);
        EXPECT_THAT(Shown(), ElementsAre("y.tif", "a"));
        EXPECT_THAT(Favorites::All(), ElementsAre(folder / "a"));
        EXPECT_EQ(RowNamed(list, "b"), -1);
    });
    Run([&](DlgOpenDS &, DataSourceList &list) { EXPECT_EQ(RowNamed(list, "a"), -1); }, kOpenPlain);
}

TEST_F(FavoritesInDialog, ABasketComesBackByItsName) {
    Run([&](DlgOpenDS &open, DataSourceList &list) {
        open.MainList()->SetSlct(RowOf(*open.MainList(), "x.tif"), true);
        open.MainList()->setFocus();
        QTest::keyClick(open.MainList(), Qt::Key_Insert);
        auto const kept = OnNextDialog([&](QWidget &page) {
            auto const named = Answer("Run 3: a/b?");
            for (QPushButton *const button : page.findChildren<QPushButton *>())
                if (button->text() == "Add to Favorites...")
                    Click(button);
            EXPECT_TRUE(*named);
            QTest::keyClick(&page, Qt::Key_Escape);
        });
        open.GatheredItems()->Open();
        EXPECT_TRUE(*kept);
        EXPECT_GE(RowNamed(list, "Run 3: a/b?"), 0);
    });
    Run([&](DlgOpenDS &open, DataSourceList &list) {
        ClickRow(list, "Run 3: a/b?");
        EXPECT_TRUE(Eventually([&] { return open.GatheredItems()->Content().All().size() == 1; }));
        EXPECT_EQ(open.GatheredItems()->Content().All()[0].monikers[0].GetText(), folder / "a/x.tif");
    });
}

TEST_F(FavoritesInDialog, ASearchIsRunAgain) {
    Run([&](DlgOpenDS &open, DataSourceList &list) {
        open.Search()->Begin({.name = "x", .width = {.least = "10"}, .modified = {.least = "7d"}});
        EXPECT_TRUE(Eventually([&] { return !open.Search()->IsSearching() && open.MainList()->GetNumRow() == 1; }));
        Click(platform::GetDlgItem<QPushButton>(open, kFavoritesId));
        EXPECT_GE(RowNamed(list, "x ... in a"), 0);
    });
    Run([&](DlgOpenDS &open, DataSourceList &list) {
        open.GoToDir(folder / "b", true);
        open.DataSourceWnd()->SwitchToDataSourceView();
        ClickRow(list, "x ... in a");
        EXPECT_TRUE(Eventually([&] {
            return open.MainList()->IsShowingResults() && !open.Search()->IsSearching() &&
                   open.MainList()->GetNumRow() == 1;
        }));
        EXPECT_EQ(open.MainList()->ItemAt(0)->GetPath(), folder / "a/x.tif");
        EXPECT_EQ(open.Search()->Form()->Draft().modified.least, "7d") << "an age is one still";
    });
    Run([&](DlgOpenDS &open, DataSourceList &list) {
        RefItemPtr<DataSourceItem> const a(NtwDataSourceItem::CreateItem((folder / "a").c_str(), nullptr, nullptr));
        RefItemPtr<DataSourceItem> const b(NtwDataSourceItem::CreateItem((folder / "b").c_str(), nullptr, nullptr));
        open.MainList()->ResetItems({a, b});
        open.Search()->Begin("y");
        EXPECT_TRUE(Eventually([&] { return !open.Search()->IsSearching() && open.MainList()->GetNumRow() == 2; }));
        Click(platform::GetDlgItem<QPushButton>(open, kFavoritesId));
        EXPECT_GE(RowNamed(list, "y in a, b"), 0);
    });
    Run([&](DlgOpenDS &open, DataSourceList &list) {
        ClickRow(list, "y in a, b");
        EXPECT_TRUE(Eventually([&] {
            return open.MainList()->IsShowingResults() && !open.Search()->IsSearching() &&
                   open.MainList()->GetNumRow() == 2;
        }));
    });
    for (char const *const text : {"", "name=x", "place=", "kind=9", "place=%"})
        EXPECT_EQ(StoredSearch::FromText(text).has_value(), DString(text) == "place=%") << text;
    EXPECT_EQ(StoredSearch::FromText("place=/a&kind=99&types=-1")->draft.kind, SearchQuery::Kind::Any);
}

} // namespace
} // namespace zelvar::test
