#include "support/ImageFiles.h"
#include "support/OpenDialogHand.h"
#include "support/RealDrivers.h"
#include "support/Told.h"
#include "zelvar/base/DFileFrmt.h"
#include "zelvar/controls/CZelButton.h"
#include "zelvar/data/BDINode.h"
#include "zelvar/data/PlaceCheck.h"
#include "zelvar/lists/CZelListCtrlVirtual.h"
#include "zelvar/model/NtwDataSourceItem.h"
#include "zelvar/opends/BasketStrip.h"
#include "zelvar/opends/OpenForecast.h"
#include "zelvar/opends/OpenLine.h"
#include "zelvar/opends/PlaceNotice.h"
#include "zelvar/opends/PlaceTravel.h"
#include "zelvar/opends/ServerWaits.h"
#include "zelvar/opends/basket/BasketDlg.h"
#include "zelvar/opends/basket/MonikerFile.h"
#include "zelvar/opends/core/FileQuestion.h"
#include "zelvar/platform/ui/EllipsisLabel.h"
#include "zelvar/platform/ui/Text.h"
#include "zelvar/settings/Project.h"

#include <QtWidgets/QMessageBox>

#include <atomic>
#include <filesystem>

#include <unistd.h>

namespace zelvar::test {
namespace {

using platform::GetDlgItem;
using platform::ToDString;
using platform::ToQString;
using Texts = std::vector<DString>;

// ------------------------------------------------------------------------------------------------ without a window

TEST(PlaceHistories, StepBackAndForthAndForgetWhatLayForward) {
    TempFolder folder;
    auto const place = [&](char const *name) {
        return RefItemPtr<DataSourceItem>(NtwDataSourceItem::CreateItem(folder.Folder(name).c_str(), nullptr, ""));
    };
    auto const name = [](PlaceHistory const &history) {
        return std::filesystem::path(history.Present()->path).filename().string();
    };
    PlaceHistory history;
    EXPECT_EQ(history.Present(), nullptr);
    EXPECT_FALSE(history.CanGo(-1) || history.CanGo(1));
    history.Enter(place("a"));
    history.Keep({.selected = {"x"}, .top = "y"});
    history.Enter(place("b"));
    history.Enter(place("b"));
    history.Enter(place("c"), true); // "b" was only passed
    EXPECT_EQ(history.Go(-1).view, (PlaceView{.selected = {"x"}, .top = "y"}));
    EXPECT_EQ(name(history), "a");
    EXPECT_FALSE(history.CanGo(-1));
    EXPECT_EQ(std::filesystem::path(history.Go(1).path).filename(), "c");
    history.Go(-1);
    history.Enter(place("d"));
    EXPECT_FALSE(history.CanGo(1)) << "c is forgotten";
    Texts latest;
    for (PlaceHistory::Visit const *const visit : history.Latest())
        latest.push_back(std::filesystem::path(visit->path).filename().string());
    EXPECT_THAT(latest, ElementsAre("d", "a"));
    for (std::size_t i = 0; i < 2 * PlaceHistory::kMost; ++i)
        history.Enter(place(i % 2 == 0 ? "a" : "b"));
    int back = 0;
    for (; history.CanGo(-1); ++back)
        history.Go(-1);
    EXPECT_EQ(back, static_cast<int>(PlaceHistory::kMost) - 1);
}

TEST(RecentPlacesOfAKind, AreKeptWithAllBytesOfTheirNames) {
    RecentPlace const odd{"/a b/%41\xFF", {.selected = {"/a b/x y", "/a b/\n"}, .top = "/a b/?\"}"}};
    EXPECT_EQ(RecentPlaceFrom(ToSettingsText(odd)), odd);
    EXPECT_EQ(RecentPlaceFrom(""), std::nullopt);
    EXPECT_EQ(RecentPlaceFrom("/a"), std::nullopt);
    EXPECT_THAT(ToSettingsText({"https://ann:MARKER@lab/x", {}}), testing::Not(HasSubstr("MARKER")));
    EXPECT_THAT(ToSettingsText({"/data/password=x.zarr", {}}), HasSubstr("x.zarr")) << "a name, no secret";

    RecentPlaces const places("recent test");
    std::vector<RecentPlace> many;
    for (std::size_t i = 0; i < RecentPlaces::kMost + 5; ++i)
        many.push_back({Format("/%zu", i), {}});
    places.Add(many);
    places.Add({{"/3", {.top = "/3/x"}}});
    std::vector<RecentPlace> const kept = places.Read();
    ASSERT_EQ(kept.size(), RecentPlaces::kMost);
    EXPECT_EQ(kept[0].view.top, "/3/x");
    EXPECT_EQ(kept[4].path, "/4") << "and once";
    EXPECT_THAT(RecentPlaces("another kind").Read(), IsEmpty());
    SetProject("p");
    RecentPlaces("another kind").Add({{"/p", {}}});
    SetProject("q");
    places.Add({{"/q", {}}});
    SetProject("p");
    places.Add({{"/p", {}}});
    EXPECT_EQ(places.Read()[0].path, "/p");
    EXPECT_EQ(places.Read()[1].path, "/q") << "of the kind";
    SetProject("q");
    EXPECT_EQ(places.Read()[0].path, "/q");
    SetProject("");
    EXPECT_THAT(RecentPlaces("another kind").Read(), testing::SizeIs(1));
}

TEST(MonikerFiles, BringBackWhatWasWritten) {
    TempFolder folder;
    DString const file = folder / "m.txt";
    Texts const odd{"/a/b?LAYER=x&y=%3F",    "/a/line\nend",         "/a/\\x41 \xFF\x01",   "/a/# \"}%",
                    "https://lab/x%20y.tif", "NETCDF:\"/a/b.nc\":t", "GTIFF_DIR:2:/a/b.tif"};
    ASSERT_TRUE(WriteMonikers(file, odd));
    EXPECT_EQ(ReadMonikers(file), odd);
    EXPECT_FALSE(WriteMonikers(folder / "missing/m.txt", odd));

    Rows<char const *, std::string, std::optional<Texts>> const cases = {
        {"empty", "", Texts()},
        {"of another system", "\xEF\xBB\xBF/a\r\n\r\n# words\r\n/b", Texts{"/a", "/b"}},
        {"relative", "sub/x.tif\n", Texts{folder.Path() + "/sub/x.tif"}},
        {"relative, with signs of drivers", "1: a/b\na:b/c",
         Texts{folder.Path() + "/1: a/b", folder.Path() + "/a:b/c"}},
        {"no text", std::string("II*\0\b\0", 6), std::nullopt},
    };
    for (auto const &[what, text, monikers] : cases)
        EXPECT_EQ(ReadMonikers(folder.Write("case.txt", text)), monikers) << what;
    std::filesystem::resize_file(file, (std::uintmax_t{64} << 20U) + 1);
    EXPECT_EQ(ReadMonikers(file), std::nullopt) << "too long";
    EXPECT_EQ(ReadMonikers(folder.Path()), std::nullopt) << "a folder";
    EXPECT_EQ(ReadMonikers(folder / "none"), std::nullopt);
}

TEST(Baskets, KeepOrderAndTakeNothingTwice) {
    Basket basket;
    int changes = 0;
    basket.SetChangeHandler([&] { ++changes; });
    auto const names = [&] {
        DString all;
        for (BasketEntry const &entry : basket.All())
            all += entry.name;
        return all;
    };
    auto const entry = [](char const *path, std::int64_t bytes) {
        BasketEntry made = EntryOf(path);
        made.bytes = bytes;
        return made;
    };
    EXPECT_EQ(basket.Add({entry("/f/a", 1024), entry("/f/b", 1024), entry("/f/c", 2048)}), 3U);
    EXPECT_EQ(basket.Summary(), "3 items, 4 KB");
    EXPECT_EQ(basket.Add({entry("/f/b", 1024)}), 0U);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(basket.Add({entry("/f/b?X=1", 1024), entry("/g/d", -1)}), 2U) << "other options are another thing";
    EXPECT_EQ(basket.Summary(), "5 items") << "nobody knows the sum";
    EXPECT_EQ(basket.All()[4].place, "/g");
    EXPECT_EQ(basket.Move({0, 2, 4}, false), (std::set<int>{0, 1, 3}));
    EXPECT_EQ(names(), "acbdb?X=1");
    EXPECT_EQ(basket.Move({3, 4}, true), (std::set<int>{3, 4})) << "both are at the end";
    EXPECT_EQ(basket.Move({0, 3}, true), (std::set<int>{1, 4}));
    EXPECT_EQ(names(), "cabb?X=1d");
    basket.Remove({0, 2});
    EXPECT_EQ(names(), "ab?X=1d");
    EXPECT_EQ(basket.Add({entry("/f/c", 2048)}), 1U) << "it is not in it any more";
    EXPECT_EQ(EntryOf("https://lab/f/x%20y.tif?A=/b").name, "x y.tif");
    struct Inside {
        char const *moniker;
        char const *name;
        char const *place;
    };
    for (Inside const &row : {Inside{"NETCDF:\"/a/b c/d.nc\":t/u", "d.nc:t/u", "/a/b c"},
                              Inside{"HDF5:\"/d.h5\"://w/image", "d.h5://w/image", "/"},
                              Inside{"GTIFF_DIR:2:/a/s.tif", "s.tif (2)", "/a"}}) {
        EXPECT_EQ(EntryOf(row.moniker).name, row.name);
        EXPECT_EQ(EntryOf(row.moniker).place, row.place);
    }
}

// -------------------------------------------------------------------------------------------------- in the dialog

struct Travels : testing::Test {
    Travels() {
        UseRealDrivers();
        for (char const *const name : {"a", "b", "c"})
            for (int i = 0; i < 60; ++i)
                folder.Write(Format("%s/%s%02d.txt", name, name, i), "text");
        WriteImage(folder / "a/x.tif");
        WriteImage(folder / "b/y.tif");
    }
    ~Travels() override {
        SetFileQuestionProvider({});
        EXPECT_THAT(told.Take(), IsEmpty());
    }
    DialogPtr Make(unsigned features = kOpenAll & ~kOpenSeries, bool multiple = true) {
        DlgOpenDS::SetFeatures(features);
        DialogPtr dialog(DlgOpenDS::CreateDialogObject({&all}, &all, DT_DATA, nullptr, nullptr));
        dialog->SetBDIFilter(BDINode_Raster);
        dialog->OfferBasket(multiple);
        dialog->SetInitDir((folder / "a").c_str());
        return dialog;
    }
    int Run(DlgOpenDS &dialog, std::function<void()> const &act) {
        return RunWhen(
            dialog, [&] { return dialog.MainList() != nullptr && RowOf(*dialog.MainList(), "x.tif") >= 0; }, act);
    }
    /// Shortcuts are of the window that is active.
    static void Press(QWidget &widget, Qt::Key key, Qt::KeyboardModifiers keys = {}) {
        widget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget.window()));
        widget.setFocus();
        QTest::keyClick(&widget, key, keys);
    }
    static DString Shown(DlgOpenDS &dialog) {
        DSListCtrl::ItemList roots;
        dialog.MainList()->GetRootItems(roots);
        return roots.empty() ? DString() : roots.front()->GetName();
    }
    void GoTo(DlgOpenDS &dialog, char const *name, char const *row) const {
        dialog.GoToDir(folder / name, true);
        EXPECT_TRUE(Eventually([&] { return RowOf(*dialog.MainList(), row) >= 0; })) << name;
    }
    static void Select(DlgOpenDS &dialog, DString const &name, Qt::KeyboardModifiers keys = {}) {
        DSListCtrl &list = *dialog.MainList();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, PlaceOf(list, name));
    }
    static DString Selected(DlgOpenDS &dialog) {
        DSListCtrl::ItemList items;
        dialog.MainList()->GetSelectedItems(items);
        DString names;
        for (RefItemPtr<DataSourceItem> const &item : items)
            names += item->GetName() + " ";
        return names;
    }

    TempFolder folder;
    Told told;
    DFileFrmt all{"", "All Files (*.*)", "*.*"};
};

TEST_F(Travels, GoBackToAPlaceAsItWasLeft) {
    DialogPtr const dialog = Make();
    Run(*dialog, [&] {
        DSListCtrl &list = *dialog->MainList();
        PlaceTravel &travel = *dialog->Travel();
        EXPECT_FALSE(travel.Back()->isEnabled());
        Select(*dialog, "a40.txt");
        Select(*dialog, "a42.txt", Qt::ControlModifier);
        int const top = list.GetTopIndex();
        ASSERT_GT(top, 0);
        GoTo(*dialog, "b", "b00.txt");
        EXPECT_EQ(list.GetTopIndex(), 0);
        GoTo(*dialog, "c", "c00.txt");
        Press(list, Qt::Key_Left, Qt::AltModifier);
        EXPECT_EQ(Shown(*dialog), "b");
        QTest::mouseClick(list.viewport(), Qt::BackButton, {}, QPoint(5, 5));
        EXPECT_EQ(Shown(*dialog), "a");
        EXPECT_TRUE(Eventually([&] { return Selected(*dialog) == "a40.txt a42.txt "; })) << Selected(*dialog);
        EXPECT_EQ(list.GetTopIndex(), top);
        auto const &status = *GetDlgItem<platform::EllipsisLabel>(*dialog, kStatusId);
        EXPECT_TRUE(Eventually([&] { return status.Text() == ToQString(folder / "a/a42.txt"); })) << "it is shown";
        EXPECT_FALSE(travel.Back()->isEnabled());
        Shot(*dialog, "DlgOpenDS-travel");
        Click(travel.Forward());
        EXPECT_EQ(Shown(*dialog), "b");
        Press(list, Qt::Key_Right, Qt::AltModifier);
        EXPECT_EQ(Shown(*dialog), "c");
        Press(list, Qt::Key_Right, Qt::AltModifier);
        EXPECT_EQ(Shown(*dialog), "c") << "there is no further one";
        QRect const first = dialog->PathRow().Buttons().front()->geometry();
        EXPECT_GT(first.left(), travel.Recent()->geometry().right());
    });
}

TEST_F(Travels, AFolderThatIsGoneSaysSo) {
    DialogPtr const dialog = Make();
    Run(*dialog, [&] {
        PlaceNotice const &notice = *dialog->Waits()->Notice();
        auto const &status = *GetDlgItem<platform::EllipsisLabel>(*dialog, kStatusId);
        GoTo(*dialog, "b", "y.tif");
        Select(*dialog, "y.tif");
        EXPECT_TRUE(Eventually([&] { return !status.Text().isEmpty(); }));
        std::filesystem::rename(std::string(folder / "a"), std::string(folder / "away"));
        Press(*dialog->MainList(), Qt::Key_Left, Qt::AltModifier);
        EXPECT_TRUE(Eventually([&] { return notice.isVisible(); }));
        EXPECT_EQ(notice.Label()->text(), "a cannot be opened: it is not there");
        EXPECT_TRUE(status.Text().isEmpty()) << "nothing is selected";
        std::filesystem::rename(std::string(folder / "away"), std::string(folder / "a"));
        Click(notice.Button());
        EXPECT_TRUE(Eventually([&] { return RowOf(*dialog->MainList(), "x.tif") >= 0 && !notice.isVisible(); }));
        std::filesystem::create_directory(std::string(folder / "empty"));
        dialog->GoToDir(folder / "empty", true);
        static std::atomic<int> asked{0};
        SetPlaceCheck([](DString const &) { return ++asked > 0; });
        EXPECT_TRUE(Eventually([&] { return asked > 0 && !notice.isVisible(); }));
        std::filesystem::remove(std::string(folder / "empty"));
        Press(*dialog->MainList(), Qt::Key_F5);
        EXPECT_TRUE(Eventually([&] { return notice.isVisible(); })) << "it was there when it was empty";
        auto const saysNow = [&](QString const &words) {
            Click(notice.Button());
            EXPECT_TRUE(Eventually([&] { return notice.Label()->text() == "empty cannot be opened: " + words; }))
                << notice.Label()->text().toStdString();
        };
        SetPlaceCheck([](DString const &) { return false; });
        saysNow("its place does not answer");
        SetPlaceCheck(nullptr);
        std::filesystem::create_directory(std::string(folder / "empty"));
        std::filesystem::permissions(std::string(folder / "empty"), std::filesystem::perms::none);
        uid_t const user = geteuid();
        std::ignore = seteuid(65534); // the superuser may read everything
        saysNow("you may not read it");
        std::ignore = seteuid(user);
    });
}

TEST_F(Travels, WhatIsOnlyPassedIsNoPlace) {
    DialogPtr const dialog = Make();
    Run(*dialog, [&] {
        auto const look = [&](char const *name) {
            dialog->MainList()->ResetItems(
                {RefItemPtr<DataSourceItem>(NtwDataSourceItem::CreateItem((folder / name).c_str(), nullptr, ""))});
        };
        dialog->Travel()->SetPassingTime(std::chrono::hours(1));
        look("b");
        look("c");
        dialog->Travel()->Travel(-1);
        EXPECT_EQ(Shown(*dialog), "a") << "b was passed";
        dialog->Travel()->SetPassingTime(std::chrono::hours(0));
        look("b");
        look("c");
        dialog->Travel()->Travel(-1);
        EXPECT_EQ(Shown(*dialog), "b");
    });
}

TEST_F(Travels, RecentPlacesAreThereInTheNextDialog) {
    {
        DialogPtr const dialog = Make();
        Run(*dialog, [&] {
            GoTo(*dialog, "b", "y.tif");
            Select(*dialog, "y.tif");
            PressOk(*dialog);
        });
    }
    {
        DialogPtr const dialog = Make();
        Run(*dialog, [&] { GoTo(*dialog, "c", "c00.txt"); }); // cancelled
    }
    DialogPtr const dialog = Make();
    Run(*dialog, [&] {
        QStringList texts;
        MenuHand const hand([&](QMenu &menu) {
            for (QAction *const action : menu.actions())
                texts << action->toolTip();
            Shot(menu, "DlgOpenDS-recent");
            QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        Press(*dialog->MainList(), Qt::Key_H, Qt::ControlModifier);
        EXPECT_TRUE(!texts.isEmpty() && texts.front().contains(ToQString(folder / "b"))) << texts.size();
        EXPECT_THAT(ToDString(texts.join(' ')), testing::Not(HasSubstr(folder / "c"))) << "cancel keeps nothing";
        EXPECT_TRUE(Eventually([&] { return Selected(*dialog) == "y.tif "; })) << Shown(*dialog);
    });
}

TEST_F(Travels, ABasketGathersAcrossFoldersAndOkYieldsItInOrder) {
    DialogPtr const dialog = Make();
    DString const file = folder / "basket.txt";
    std::vector<FileQuestion> questions;
    SetFileQuestionProvider([&](QWidget *, FileQuestion const &question) {
        questions.push_back(question);
        return file;
    });
    int const answer = Run(*dialog, [&] {
        DSListCtrl &list = *dialog->MainList();
        CZelButton &button = *dialog->GatheredItems()->Button();
        EXPECT_EQ(button.text(), "Basket is empty");
        Select(*dialog, "x.tif");
        QTest::keyClick(&list, Qt::Key_Insert);
        QTest::keyClick(&list, Qt::Key_Insert);
        EXPECT_EQ(button.text().left(14), "Basket: 1 item");
        GoTo(*dialog, "b", "y.tif");
        auto *const ok = GetDlgItem<QPushButton>(*dialog, kOkId);
        EXPECT_TRUE(ok->isEnabled()) << "without a selection";
        Select(*dialog, "y.tif");
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, PlaceOf(list, "y.tif"));
        EXPECT_TRUE(Eventually([&] { return button.text().startsWith("Basket: 2 items"); }));
        EXPECT_TRUE(dialog->isVisible()) << "a double click gathers";
        Select(*dialog, "b00.txt");
        Select(*dialog, "b01.txt", Qt::ControlModifier);
        QTest::keyClick(&list, Qt::Key_Insert);
        EXPECT_EQ(GetDlgItem<OpenLine>(*dialog, kLineId)->Label()->Text(), "OK opens what is in the basket");
        Shot(*dialog, "DlgOpenDS-basket");

        auto const listed = OnNextDialog([&](QWidget &window) {
            auto &page = dynamic_cast<BasketDlg &>(window);
            CZelListCtrlVirtual &rows = *page.List();
            Shot(page, "BasketDlg");
            ASSERT_EQ(rows.GetNumRow(), 4);
            EXPECT_TRUE(rows.GetSlct(0)) << "one can begin with the keys";
            rows.ClearSlct();
            rows.SetSlct(2, true);
            Press(rows, Qt::Key_Delete);
            EXPECT_EQ(rows.GetNumRow(), 3);
            EXPECT_TRUE(rows.GetSlct(2)) << "the next one";
            rows.ClearSlct();
            rows.SetSlct(1, true);
            Press(rows, Qt::Key_Up, Qt::AltModifier);
            EXPECT_EQ(rows.OnGetItemText(0, 0), "y.tif");
            EXPECT_EQ(rows.OnGetItemText(0, 1), folder / "b");
            auto const named = [&](char const *text) {
                QPushButton *found = nullptr;
                for (QPushButton *const candidate : page.findChildren<QPushButton *>())
                    found = candidate->text() == text ? candidate : found;
                return found;
            };
            auto const press = [&](char const *text) { Click(named(text)); };
            for (char const *text : {"Move Down", "Move Up"}) {
                named(text)->setFocus();
                QTest::keyClick(named(text), Qt::Key_Space);
                EXPECT_EQ(page.focusWidget(), named(text)) << "it is pressed again";
            }
            EXPECT_EQ(rows.OnGetItemText(0, 0), "y.tif");
            press("Save...");
            rows.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
            press("Remove");
            EXPECT_EQ(rows.GetNumRow(), 0);
            press("Load...");
            EXPECT_EQ(rows.GetNumRow(), 3);
            auto const drag = [&](int row, int beside, double part) {
                auto const at = [&](int of, double down) {
                    Rect const rect = rows.GetItemRect(of);
                    return QPoint(rect.left + 40, rect.top + static_cast<int>(down * rows.RowHeight()));
                };
                QTest::mousePress(rows.viewport(), Qt::LeftButton, {}, at(row, 0.5));
                QTest::mouseMove(rows.viewport(), at(beside, part) + QPoint(30, 0));
                QTest::mouseMove(rows.viewport(), at(beside, part));
                QTest::mouseRelease(rows.viewport(), Qt::LeftButton, {}, at(beside, part));
                return rows.OnGetItemText(0, 0) + " " + rows.OnGetItemText(1, 0) + " " + rows.OnGetItemText(2, 0);
            };
            EXPECT_EQ(drag(0, 1, 0.9), "x.tif y.tif b01.txt");
            EXPECT_EQ(drag(2, 0, 0.1), "b01.txt x.tif y.tif");
            EXPECT_TRUE(rows.GetSlct(0));
            EXPECT_EQ(drag(0, 2, 0.9), "x.tif y.tif b01.txt");
            EXPECT_EQ(drag(1, 1, 0.9), "x.tif y.tif b01.txt") << "where it is";
            QTest::keyClick(&rows, Qt::Key_Escape);
        });
        Press(list, Qt::Key_B, Qt::ControlModifier);
        EXPECT_TRUE(*listed);
        for (QMessageBox::StandardButton const choice : {QMessageBox::No, QMessageBox::Yes}) {
            auto const asked = OnNextDialog([&](QWidget &window) {
                auto &question = dynamic_cast<QMessageBox &>(window);
                EXPECT_EQ(question.objectName(), OpenForecast::kQuestion);
                EXPECT_TRUE(question.text().contains("cannot be opened: b01.txt")) << question.text().toStdString();
                Click(question.button(choice));
            });
            EXPECT_TRUE(dialog->isVisible());
            PressOk(*dialog);
            EXPECT_TRUE(*asked);
        }
    });
    EXPECT_EQ(answer, 1);
    Texts monikers;
    for (BDIMoniker const &moniker : dialog->GetSelectedNodePaths())
        monikers.push_back(moniker.GetText());
    EXPECT_THAT(monikers, ElementsAre(folder / "a/x.tif", folder / "b/y.tif", folder / "b/b01.txt"));
    ASSERT_EQ(questions.size(), 2U);
    EXPECT_TRUE(questions[0].saves && !questions[1].saves);
}

TEST_F(Travels, AreNotInDialogsThatDoNotWantThem) {
    DialogPtr const plain = Make(kOpenPlain);
    Run(*plain, [&] {
        EXPECT_EQ(plain->Travel(), nullptr);
        EXPECT_EQ(plain->GatheredItems(), nullptr);
        QTest::keyClick(plain->MainList(), Qt::Key_Insert);
    });
    DialogPtr const single = Make(kOpenAll, false);
    Run(*single, [&] { EXPECT_EQ(single->GatheredItems(), nullptr); });
}

} // namespace
} // namespace zelvar::test
