#include "support/HttpServer.h"
#include "support/OpenDialogHand.h"
#include "support/RealDrivers.h"
#include "support/Told.h"
#include "support/WebServers.h"
#include "zelvar/data/BDINode.h"
#include "zelvar/data/ServerCertificate.h"
#include "zelvar/data/reader/DriverModule.h"
#include "zelvar/lists/CZelListCtrl.h"
#include "zelvar/model/DefinitionOrder.h"
#include "zelvar/opends/ConnectionRows.h"
#include "zelvar/opends/DataSourceList.h"
#include "zelvar/opends/connections/ConnectionDlg.h"
#include "zelvar/opends/connections/ConnectionForm.h"
#include "zelvar/opends/connections/TrialPane.h"
#include "zelvar/opends/core/FileQuestion.h"

#include <QtGui/QClipboard>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

namespace zelvar::test {
namespace {

constexpr char kMarker[] = "MARKER-pw";

struct ConnectionPages : testing::Test {
    ConnectionPages() {
        setenv("ZELVAR_DEFINITIONS_DIR", folder.Folder("definitions").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        UseReaders(PatientReaders());
        UseDefinedConnections();
        DlgOpenDS::SetFeatures(kOpenAll);
        server.Serve("/dir/",
                     "<title>Index of /dir/</title><h1>Index of /dir/</h1><pre><a href=\"../\">../</a>\n"
                     "<a href=\"a.tif\">a.tif</a>  01-Jan-2024 10:00    4\n</pre>",
                     "text/html");
        server.Serve("/dir/a.tif", "text");
    }
    ~ConnectionPages() override {
        SetConnectionFinder({});
        SetFileQuestionProvider({});
    }

    [[nodiscard]] DString Address(char const *path = "/dir/") const { return DString(server.Url()) + path; }
    [[nodiscard]] Connection Web(DString const &name, char const *path = "/dir/") const {
        return {.name = name, .kind = ConnectionKind::WebFolder, .fields = {{"address", Address(path)}}};
    }
    [[nodiscard]] DString Definitions() const { return ReadFile(folder / "definitions/connections.xml"); }

    /// Runs the page while `act` has its hand on it.
    static void OnPage(ConnectionDlg &page, std::function<void()> const &act) {
        auto const done = OnNextDialog([&](QWidget &) { act(); });
        page.DoModal();
        EXPECT_TRUE(*done);
    }
    /// Runs the dialog while `act` has its hand on the list of data sources.
    void OnList(std::function<void(DataSourceList &)> const &act) {
        DialogPtr const dialog(DlgOpenDS::CreateDialogObject({&all}, &all, DT_DATA, nullptr, nullptr));
        dialog->SetBDIFilter(BDINode_Raster);
        RunWhen(
            *dialog, [&] { return dialog->SourceList() != nullptr && dialog->SourceList()->isVisible(); },
            [&] { act(*dialog->SourceList()); });
    }
    /// Steps that a trial shows, with "+", "-" or "!" for its outcome, once it has ended.
    static DString Steps(ConnectionDlg const &page) {
        EXPECT_TRUE(Eventually([&] { return !page.IsBusy(); }));
        DString text;
        for (TrialResult const &result : page.Trial()->Results())
            text += DString(TrialStepInWords(result.step)) + "+-!"[static_cast<int>(result.state)] + " ";
        return text;
    }
    static std::vector<DString> Rows(DataSourceList const &list) {
        std::vector<DString> names;
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemGroup(row) == kGroupDataSources)
                names.push_back(list.ShownText(row, 0).toStdString());
        return names;
    }
    static void Select(DataSourceList &list, DString const &name) {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.ItemAt(row)->GetName() == name)
                list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.setFocus();
    }
    static DString SelectedName(DataSourceList const &list) {
        RefItemPtr<DataSourceItem> const item = list.ItemAt(list.GetNextItem(-1, LVNI_SELECTED));
        return item == nullptr ? "" : item->GetName();
    }
    /// `OnNextDialog` for one over the open dialog, which is modal itself.
    static std::shared_ptr<bool const> OnQuestion(DataSourceList &list, std::function<void(QWidget &)> act) {
        return OnNextDialog(std::move(act), list.window());
    }
    /// Opens the menu with its key and picks a line of it.
    static void Pick(DataSourceList &list, QString const &text) {
        QTimer::singleShot(0, [text] {
            auto *const menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *const action : menu->actions())
                if (action->text() == text) {
                    menu->setActiveAction(action);
                    return QTest::keyClick(menu, Qt::Key_Return);
                }
            ADD_FAILURE() << text.toStdString();
            menu->close();
        });
        QPoint const place = list.rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, place, list.mapToGlobal(place));
        QApplication::sendEvent(list.viewport(), &event);
    }
    /// Whether something is painted where a row has its picture.
    static bool HasPicture(ReportView const &view, int row) {
        Rect const rect = view.GetItemRect(row);
        QImage const place = view.viewport()->grab(QRect(rect.left, rect.top, 16, rect.bottom - rect.top)).toImage();
        for (int y = 0; y < place.height(); ++y)
            for (int x = 0; x < place.width(); ++x)
                if (place.pixel(x, y) != place.pixel(0, 0))
                    return true;
        return false;
    }
    /// Once all is in its place.
    static void Picture(QWidget &window, QString const &name) {
        for (int pass = 0; pass < 3; ++pass) // a layout may make another one due
            QCoreApplication::processEvents();
        Shot(window, name);
    }
    static void TypeInto(QWidget *control, DString const &text) {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, QString::fromStdString(text));
    }

    TempFolder folder;
    HttpServer server;
    Told told;
    DFileFrmt all{"", "All Files (*.*)", "*.*"};
};

TEST_F(ConnectionPages, MakeTestAndShowAConnectionByTheKeyboardAlone) {
    server.Demand("YW5uOk1BUktFUi1wdw=="); // ann and the marker
    auto const page = [&](QWidget &window) {
        auto &dialog = dynamic_cast<ConnectionDlg &>(window);
        auto const key = [&](Qt::Key which) { QTest::keyClick(QApplication::focusWidget(), which); };
        auto const type = [&](DString const &text) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(text));
        };
        auto const goTo = [&](QWidget const *control) {
            for (int tab = 0; tab < 40 && QApplication::focusWidget() != control; ++tab)
                key(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), control);
        };
        ASSERT_TRUE(Eventually([] { return QApplication::focusWidget() != nullptr; }));
        Picture(window, "ConnectionPage-new");
        for (int down = 0; down < 3; ++down)
            key(Qt::Key_Down);
        ASSERT_EQ(dialog.Form()->Draft().Kind(), ConnectionKind::WebFolder);
        goTo(dialog.Form()->Control("address"));
        type(Address());
        goTo(dialog.Form()->Control("user"));
        type("ann");
        auto *const places = dynamic_cast<QComboBox *>(dialog.Form()->Control("secret"));
        EXPECT_EQ(dialog.Form()->Draft().secret, SecretPlace::Keyring) << "who has a name has a password";
        goTo(places);
        key(Qt::Key_Down);
        ASSERT_EQ(dialog.Form()->Draft().secret, SecretPlace::Ask);
        goTo(dialog.Form()->Control("password"));
        type(kMarker);
        auto *const test = platform::GetDlgItem<QPushButton>(dialog, 1004);
        goTo(test);
        key(Qt::Key_Space);
        EXPECT_EQ(Steps(dialog), "name+ connection+ password+ encryption+ login+ listing+ first item+ ");
        Picture(window, "ConnectionPage-works");
        goTo(dialog.Trial()->List());
        QTest::keyClick(dialog.Trial()->List(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_THAT(QGuiApplication::clipboard()->text().toStdString(), HasSubstr("Works: 1 image."));
        key(Qt::Key_Return);
        EXPECT_TRUE(Eventually([&] { return !dialog.isVisible(); }));
    };
    OnList([&](DataSourceList &list) {
        EXPECT_EQ(Rows(list), std::vector<DString>{"New connection..."});
        Select(list, "New connection...");
        auto const done = OnQuestion(list, page);
        QTest::keyClick(&list, Qt::Key_Return);
        EXPECT_TRUE(Eventually([&] { return *done && list.GetItemCount() > 0; }));
        DString const name = "127.0.0.1/dir";
        EXPECT_TRUE(Eventually([&] { return Rows(list) == std::vector<DString>{name, "New connection..."}; }));
        EXPECT_EQ(SelectedName(list), name);
        auto *const dialog = qobject_cast<DlgOpenDS *>(list.window());
        EXPECT_TRUE(Eventually([&] { return RowOf(*dialog->MainList(), "a.tif") >= 0; })) << "with its password";
        EXPECT_TRUE(list.IsConnectionOpen(name));
        EXPECT_TRUE(HasPicture(*dialog->MainList(), RowOf(*dialog->MainList(), "a.tif")));
        EXPECT_TRUE(HasPicture(list, list.GetNextItem(-1, LVNI_SELECTED)));
        Picture(*dialog, "ConnectionPage-row");
        int const readers = CountReaders().alive;
        Pick(list, "Disconnect");
        EXPECT_LT(CountReaders().alive, readers);
        EXPECT_FALSE(list.IsConnectionOpen(name));
        EXPECT_EQ(list.ItemAt(list.GetFocusRow())->GetName(), name) << "the keyboard stays at it";
        EXPECT_TRUE(Eventually([&] { return dialog->MainList()->GetNumRow() == 0; })) << "nothing of it is shown";
    });
    EXPECT_THAT(told.Take(), IsEmpty());
}

TEST_F(ConnectionPages, TellWhyAConnectionDoesNotWork) {
    HttpServer locked;
    locked.Demand("YW5uOk1BUktFUi1wdw==");
    int closed = 0;
    {
        HttpServer const gone;
        closed = gone.Port();
    }
    for (auto const &[address, steps, words] : test::Rows<DString, DString, char const *>{
             {"http://127.0.0.1:" + std::to_string(closed) + "/", "name+ connection- ", "is a server running there?"},
             {DString(locked.Url()) + "/dir/", "name+ connection+ login- ", "The server wants a login"},
             {Address("/none/"), "name+ connection+ listing- ", "There is nothing at this address (404)."}}) {
        ConnectionDlg page(nullptr);
        OnPage(page, [&] {
            page.Form()->SetKind(ConnectionKind::WebFolder);
            TypeInto(page.Form()->Control("address"), address);
            Click(platform::GetDlgItem(page, 1004));
            EXPECT_EQ(Steps(page), steps);
            EXPECT_THAT(page.Trial()->Words()->text().toStdString(), HasSubstr(words));
            Picture(page, "ConnectionPage-failed");
        });
    }
}

TEST_F(ConnectionPages, EveryFieldOfEveryKindIsReachedByTheKeyboardAndFitsASmallScreen) {
    QFont const usual = QApplication::font();
    QFont large = usual;
    large.setPixelSize(18);
    QApplication::setFont(large);
    ConnectionDlg page(nullptr);
    OnPage(page, [&] {
        EXPECT_LE(page.width(), 800);
        auto *const kinds = page.findChild<QListWidget *>();
        for (int kind = 0; kind < 5; ++kind) {
            kinds->setFocus();
            QRect const name = kinds->visualItemRect(kinds->item(kind));
            EXPECT_LE(name.width(), kinds->viewport()->width());
            EXPECT_LT(name.height(), 2 * kinds->fontMetrics().height()) << "one line";
            if (kind > 0)
                QTest::keyClick(kinds, Qt::Key_Down);
            auto *const more = dynamic_cast<QToolButton *>(page.Form()->Control("more"));
            if (!more->isChecked())
                QTest::keyClick(more, Qt::Key_Space);
            for (char const *const who : {"user", "key"}) // who has a name is asked for a password
                if (QWidget *const edit = page.Form()->Control(who))
                    QTest::keyClicks(edit, "7");
            QCoreApplication::processEvents();
            std::vector<QWidget *> wanted = page.Form()->FocusOrder();
            std::erase_if(wanted, [](QWidget const *control) { return !control->isVisible(); });
            EXPECT_GE(wanted.size(), 8U);
            wanted.push_back(page.Trial()->List());
            wanted.push_back(platform::GetDlgItem(page, 1004));
            kinds->setFocus();
            for (QWidget *const control : wanted) {
                QTest::keyClick(page.focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(page.focusWidget(), control) << kind << control->objectName().toStdString();
                if (auto const *const edit = qobject_cast<QLineEdit *>(control)) {
                    QTest::keyClicks(control, "7");
                    EXPECT_TRUE(edit->text().endsWith('7'));
                }
            }
            QWidget const &rows = *page.Form();
            EXPECT_LE(rows.minimumSizeHint().width(), rows.parentWidget()->width()) << "no field is cut off";
            Picture(page, QString("ConnectionPage-kind%1").arg(kind));
        }
    });
    QApplication::setFont(usual);
}

TEST_F(ConnectionPages, FieldsOfAStoreAreThoseOfItsService) {
    ConnectionDlg page(nullptr);
    OnPage(page, [&] {
        page.Form()->SetKind(ConnectionKind::ObjectStore);
        EXPECT_EQ(page.Form()->Draft().secret, SecretPlace::Profile);
        auto *const service = dynamic_cast<QComboBox *>(page.Form()->Control("service"));
        for (auto const &[choice, hasProfile, label, secret] :
             test::Rows<int, bool, char const *, char const *>{{1, false, "Key ID", "Secret key"},
                                                               {2, false, "Account", "Access key"},
                                                               {0, true, "Key ID", "Secret key"}}) {
            service->setCurrentIndex(choice);
            EXPECT_EQ(page.Form()->Control("profile")->isVisible(), hasProfile) << choice;
            EXPECT_EQ(page.Form()->Control("key")->accessibleName(), label);
            EXPECT_EQ(page.Form()->Control("bucket")->accessibleName(), choice == 2 ? "Container" : "Bucket");
            EXPECT_EQ(page.Form()->Draft().secret, SecretPlace::Keyring);
            EXPECT_TRUE(page.Form()->Control("password")->isVisible());
            EXPECT_EQ(page.Form()->Control("password")->accessibleName(), secret);
        }
        // A name that was typed does not make it a connection that is there.
        QTest::keyClicks(page.Form()->Control("name"), "mine");
        page.Form()->SetKind(ConnectionKind::WebFolder);
        EXPECT_EQ(dynamic_cast<QLineEdit *>(page.Form()->Control("password"))->placeholderText(), "");
    });
}

TEST_F(ConnectionPages, OfferWhatLetsATestGoOn) {
    WebServer secured;
    ASSERT_TRUE(secured.StartTls());
    HttpServer elsewhere;
    elsewhere.Serve("/dir/", "<title>Index of /dir/</title><a href=\"b.tif\">b.tif</a>", "text/html");
    server.SendOn("/on/", elsewhere.Url() + "/dir/");
    DString const host = elsewhere.Url().substr(7);
    for (auto const &[address, button, field, steps] : test::Rows<DString, DString, DString, DString>{
             {"https://" + secured.Place() + "/open/", "Accept This Certificate", "fingerprint", "encryption"},
             {Address("/on/"), "Allow " + host, "allow", "listing"}}) {
        ConnectionDlg page(nullptr);
        OnPage(page, [&] {
            page.findChild<QListWidget *>()->setCurrentRow(3);
            TypeInto(page.Form()->Control("address"), address);
            TypeInto(page.Form()->Control("name"), "Share for " + field);
            dynamic_cast<QComboBox *>(page.Form()->Control("secret"))->setCurrentIndex(0);
            Click(platform::GetDlgItem(page, 1004));
            EXPECT_THAT(Steps(page), testing::EndsWith(steps + "- "));
            QPushButton *const offer = page.Trial()->OfferButton();
            EXPECT_EQ(offer->text().toStdString(), button);
            Picture(page, QString::fromStdString("ConnectionPage-offers-" + field));
            page.Trial()->List()->setFocus();
            QTest::keyClick(page.Trial()->List(), Qt::Key_Tab);
            ASSERT_EQ(page.focusWidget(), offer);
            QTest::keyClick(offer, Qt::Key_Space);
            EXPECT_THAT(Steps(page), HasSubstr("listing+ "));
            EXPECT_FALSE(offer->isVisible());
            EXPECT_TRUE(page.Form()->Control(field)->isVisible());
            Picture(page, QString::fromStdString("ConnectionPage-took-" + field));
            Click(platform::GetDlgItem(page, 1));
            EXPECT_TRUE(Eventually([&] { return !page.isVisible(); }));
        });
    }
    EXPECT_THAT(Definitions(), testing::AllOf(HasSubstr("fingerprint=\"" + *FingerprintIn(secured.Fingerprint())),
                                              HasSubstr("allow=\"" + host + "\"")));
}

TEST_F(ConnectionPages, AreWhereACertificateThatHasChangedIsAccepted) {
    WebServer secured;
    ASSERT_TRUE(secured.StartTls());
    Connection share = Web("Share");
    share.fields = {{"address", "https://" + secured.Place() + "/open/"},
                    {"fingerprint", *FingerprintIn(secured.Fingerprint())}};
    ASSERT_TRUE(SaveConnection(share).isDone);
    ASSERT_TRUE(secured.RenewCertificate());
    OnList([&](DataSourceList &list) {
        Select(list, "Share");
        auto *const notice = list.window()->findChild<QWidget *>("placeNotice");
        ASSERT_NE(notice, nullptr);
        QPushButton *offer = nullptr;
        ASSERT_TRUE(Eventually([&] {
            for (QPushButton *const button : notice->findChildren<QPushButton *>())
                offer = button->isVisible() && button->text() == "Certificate..." ? button : offer;
            return offer != nullptr;
        }));
        auto const done = OnQuestion(list, [&](QWidget &window) {
            auto &page = dynamic_cast<ConnectionDlg &>(window);
            EXPECT_TRUE(Eventually([&] { return page.IsBusy(); })); // it is tried at once
            EXPECT_THAT(Steps(page), testing::EndsWith("encryption- "));
            EXPECT_THAT(page.Trial()->Words()->text().toStdString(), HasSubstr("is not the one that was accepted"));
            Click(page.Trial()->OfferButton());
            EXPECT_THAT(Steps(page), HasSubstr("listing+ "));
            Click(platform::GetDlgItem(page, 1));
            EXPECT_TRUE(Eventually([&] { return !page.isVisible(); }));
        });
        QTest::keyClick(offer, Qt::Key_Space);
        EXPECT_TRUE(*done);
        EXPECT_TRUE(Eventually([&] { return list.IsConnectionOpen("Share"); }));
        EXPECT_TRUE(Eventually([&] { return !notice->isVisible(); }));
    });
    EXPECT_THAT(Definitions(), HasSubstr(*FingerprintIn(secured.Fingerprint())));
}

TEST_F(ConnectionPages, StopATestBeforeTheyClose) {
    server.Hang();
    ConnectionDlg page(nullptr, ConnectionBook::Entry{.connection = Web("silent")});
    page.TestAtOnce();
    OnPage(page, [&] {
        ASSERT_TRUE(Eventually([&] { return page.Trial()->Results().size() == 2 && server.OpenConnections() > 0; }));
        EXPECT_TRUE(page.IsBusy());
        QTest::keyClick(&page, Qt::Key_Escape);
        EXPECT_EQ(Steps(page), "name+ connection+ listing! ");
        EXPECT_TRUE(Eventually([&] { return server.OpenConnections() == 0; }));
        EXPECT_TRUE(page.isVisible()) << "the first Escape stops the test alone";
        QTest::keyClick(&page, Qt::Key_Escape);
        EXPECT_TRUE(Eventually([&] { return !page.isVisible(); }));
    });
}

TEST_F(ConnectionPages, SayWhatIsWrongWithAFieldAndTakePastedAddresses) {
    ConnectionDlg page(nullptr);
    OnPage(page, [&] {
        auto *const ok = platform::GetDlgItem<QPushButton>(page, 1);
        Click(ok);
        EXPECT_EQ(page.Form()->Control("name")->accessibleDescription(), "A name is needed.");
        TypeInto(page.Form()->Control("host"), "db.lab");
        EXPECT_EQ(page.Form()->Control("name")->accessibleDescription(), "") << "it has the host's";
        TypeInto(page.Form()->Control("host"), "db lab");
        TypeInto(page.Form()->Control("name"), "n");
        Click(ok);
        EXPECT_EQ(page.Form()->Control("host")->accessibleDescription(),
                  "The host is a name or an address, as db.lab or 10.0.0.5.");
        EXPECT_EQ(page.focusWidget(), page.Form()->Control("host")) << "the uppermost that is wrong";
        EXPECT_FALSE(page.Form()->Control("allow")->isVisible()) << "folded away";
        Picture(page, "ConnectionPage-faults");
        TypeInto(page.Form()->Control("host"), "postgresql://bob@db.lab/field");
        QTest::keyClick(page.Form()->Control("host"), Qt::Key_Tab);
        EXPECT_TRUE(Eventually([&] { return page.Form()->Draft().Text("database") == "field"; }))
            << "typed, not pasted";
        EXPECT_EQ(page.Form()->Draft().Text("host"), "db.lab");
        EXPECT_EQ(page.focusWidget(), page.Form()->Control("port"));
        auto *const places = dynamic_cast<QComboBox *>(page.Form()->Control("secret"));
        for (bool const hasFocus : {false, true}) {
            int const before = places->currentIndex();
            hasFocus ? places->setFocus() : page.Form()->Control("host")->setFocus();
            QWheelEvent turn({5, 5}, places->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, {}, {}, Qt::NoScrollPhase,
                             false);
            QApplication::sendEvent(places, &turn);
            EXPECT_EQ(places->currentIndex() != before, hasFocus) << "who scrolls the page changes nothing on it";
        }
        QGuiApplication::clipboard()->setText("https://ann:MARKER-pw@cloud.lab/dav/");
        QTest::keyClick(page.Form()->Control("host"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(page.Form()->Control("host"), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(page.Form()->Draft().Kind(), ConnectionKind::WebFolder);
        EXPECT_EQ(page.Form()->Draft().Text("address"), "https://cloud.lab/dav/");
        EXPECT_EQ(page.Form()->Draft().Text("user"), "ann");
        EXPECT_TRUE(page.Form()->Password() == Secret(kMarker));
        auto *const kinds = page.findChild<QListWidget *>();
        EXPECT_EQ(kinds->currentItem()->data(Qt::UserRole).toInt(), static_cast<int>(ConnectionKind::WebFolder));
        Click(page.Form()->Control("more"));
        EXPECT_TRUE(page.Form()->Control("allow")->isVisible());
        Picture(page, "ConnectionPage-more");
        TypeInto(page.Form()->Control("timeLimit"), "x");
        Click(ok);
        EXPECT_EQ(page.focusWidget(), page.Form()->Control("timeLimit"));
        EXPECT_TRUE(page.isVisible());
    });
    EXPECT_EQ(Definitions(), "");
}

TEST_F(ConnectionPages, MoveThePasswordOfAnOldDefinitionAway) {
    folder.Write("definitions/connections.xml", "<DataSources><DataSource name=\"old\" url=\"http://ann:MARKER-pw@" +
                                                    server.Url().substr(7) +
                                                    "/dir/\"><Parameters/><Mine/></DataSource></DataSources>");
    server.Demand("YW5uOk1BUktFUi1wdw==");
    auto const read = [] { return *ConnectionBook::Now()->Find("old"); };
    ASSERT_EQ(read().connection.secret, SecretPlace::Definition);
    ConnectionDlg page(nullptr, read());
    OnPage(page, [&] {
        Picture(page, "ConnectionPage-old");
        Click(page.Form()->Control("move"));
        Click(platform::GetDlgItem(page, 1004));
        EXPECT_THAT(Steps(page), testing::EndsWith("login+ listing+ first item+ ")) << "it is not kept elsewhere yet";
        Click(platform::GetDlgItem(page, 1));
        EXPECT_TRUE(Eventually([&] { return !page.isVisible(); }));
    });
    EXPECT_EQ(read().connection.secret, SecretPlace::Keyring);
    EXPECT_THAT(Definitions(), testing::AllOf(HasSubstr("<Mine"), testing::Not(HasSubstr("MARKER"))));
    EXPECT_THAT(told.Take(), ElementsAre(HasSubstr("kept until the program ends: This desktop has no keyring.")));
    EXPECT_TRUE(SecretStore::Instance().Find(read().connection).secret == Secret(kMarker));
}

TEST_F(ConnectionPages, RowsAreRenamedDuplicatedMovedRemovedAndPassedOn) {
    for (char const *const name : {"a", "b"})
        ASSERT_TRUE(SaveConnection(Web(name)).isDone);
    DString const file = folder / "export.xml";
    SetFileQuestionProvider([&](QWidget *, FileQuestion const &) { return file; });
    using Names = std::vector<DString>;
    OnList([&](DataSourceList &list) {
        auto const comesTo = [&](Names names) {
            names.emplace_back("New connection...");
            EXPECT_TRUE(Eventually([&] { return !list.Connections()->IsBusy() && Rows(list) == names; }))
                << testing::PrintToString(Rows(list));
        };
        comesTo({"a", "b"});
        Select(list, "b");
        RefItemPtr<DataSourceItem> const item = list.ItemAt(list.GetNextItem(-1, LVNI_SELECTED));
        QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
        comesTo({"b", "a"});
        EXPECT_EQ(list.ItemAt(list.GetNextItem(-1, LVNI_SELECTED)), item) << "what is open stays so";
        QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
        comesTo({"b", "a"});

        auto done = OnQuestion(list, [](QWidget &question) {
            TypeInto(question.findChild<QLineEdit *>(), "c: \"%\"?");
            QTest::keyClick(question.findChild<QLineEdit *>(), Qt::Key_Return);
        });
        QTest::keyClick(&list, Qt::Key_F2);
        comesTo({"c: \"%\"?", "a"});
        EXPECT_EQ(SelectedName(list), "c: \"%\"?");
        EXPECT_TRUE(*done);

        Select(list, "a");
        Pick(list, "Duplicate");
        comesTo({"c: \"%\"?", "a", "a (2)"});
        Select(list, "a");
        Pick(list, "Export...");
        EXPECT_TRUE(Eventually([&] { return !list.Connections()->IsBusy(); }));
        EXPECT_THAT(ReadFile(file), HasSubstr("name=\"a\""));

        for (auto const &[button, names] :
             test::Rows<QString, Names>{{"Cancel", {"c: \"%\"?", "a", "a (2)"}},
                                        {"Skip", {"c: \"%\"?", "a", "a (2)"}},
                                        {"Keep Both", {"c: \"%\"?", "a", "a (2)", "a (3)"}},
                                        {"Replace", {"c: \"%\"?", "a", "a (2)", "a (3)"}}}) {
            done = OnQuestion(list, [button = button](QWidget &question) {
                for (QPushButton *const one : question.findChildren<QPushButton *>())
                    if (one->text() == button)
                        return Click(one);
                ADD_FAILURE();
            });
            Select(list, "New connection...");
            Pick(list, "Import...");
            EXPECT_TRUE(Eventually([&] { return bool(*done); }));
            comesTo(names);
        }
        Select(list, "a (2)");
        for (bool const isSure : {false, true}) {
            done = OnQuestion(list, [isSure](QWidget &question) {
                Click(dynamic_cast<QMessageBox &>(question).button(isSure ? QMessageBox::Yes : QMessageBox::No));
            });
            QTest::keyClick(&list, Qt::Key_Delete);
            EXPECT_TRUE(*done);
            comesTo(isSure ? Names{"c: \"%\"?", "a", "a (3)"} : Names{"c: \"%\"?", "a", "a (2)", "a (3)"});
        }
    });
    EXPECT_THAT(told.Take(), IsEmpty());
}

TEST_F(ConnectionPages, RowsAreDraggedToAnotherPlace) {
    for (char const *const name : {"a", "b", "c"})
        ASSERT_TRUE(SaveConnection(Web(name)).isDone);
    OnList([&](DataSourceList &list) {
        QWidget &rows = *list.viewport();
        int first = 0;
        while (list.ItemAt(first)->GetName() != "a")
            ++first;
        auto const at = [&](int row, int part) { // eighths of its height
            Rect const rect = list.GetItemRect(first + row);
            return QPoint(rect.left + 40, rect.top + (rect.bottom - rect.top) * part / 8);
        };
        auto const isMarked = [&] { // connections and favourites have one each
            QList<QWidget *> const marks = rows.findChildren<QWidget *>("dropMark");
            return std::any_of(marks.begin(), marks.end(), [](QWidget const *mark) { return mark->isVisible(); });
        };
        auto const drag = [&](int row, QPoint to, Qt::Key key = Qt::Key_unknown) {
            list.EnsureVisible(first + 3);
            QTest::mousePress(&rows, Qt::LeftButton, {}, at(row, 4));
            QTest::mouseMove(&rows, at(row, 4) + QPoint(2, 2));
            EXPECT_FALSE(isMarked()) << "no further than a hand trembles";
            QTest::mouseMove(&rows, to);
            bool const isShown = isMarked();
            if (isShown)
                Picture(*list.window(), "ConnectionRows-drag");
            if (key != Qt::Key_unknown)
                QTest::keyClick(&list, key);
            QTest::mouseRelease(&rows, Qt::LeftButton, {}, to);
            EXPECT_FALSE(isMarked());
            return isShown;
        };
        using Names = std::vector<DString>;
        auto const names = [&] {
            Names rowNames = Rows(list);
            rowNames.pop_back();
            return rowNames;
        };
        EXPECT_TRUE(drag(0, at(2, 6)));
        EXPECT_EQ(names(), (Names{"b", "c", "a"})) << "behind the last";
        EXPECT_TRUE(drag(2, at(1, 2)));
        EXPECT_EQ(names(), (Names{"b", "a", "c"})) << "before one";
        EXPECT_EQ(SelectedName(list), "a");
        EXPECT_TRUE(drag(0, at(1, 1)));
        EXPECT_TRUE(drag(0, at(2, 6), Qt::Key_Escape));
        EXPECT_FALSE(drag(0, QPoint(-50, 20)));
        EXPECT_FALSE(drag(3, at(0, 0))) << "the row that makes one";
        EXPECT_EQ(names(), (Names{"b", "a", "c"}));
        EXPECT_TRUE(list.window()->isVisible());
    });
    EXPECT_EQ(DefinitionOrder::Read(), (std::vector<DString>{"b", "a", "c"}));
    DefinitionOrder::Keep({});
}

TEST_F(ConnectionPages, WithoutTheFeatureTheListIsAsBefore) {
    ASSERT_TRUE(SaveConnection(Web("a")).isDone);
    DlgOpenDS::SetFeatures(kOpenAll & ~kOpenConnections);
    OnList([&](DataSourceList &list) {
        EXPECT_EQ(Rows(list), std::vector<DString>{"a"});
        Select(list, "a");
        EXPECT_FALSE(HasPicture(list, list.GetNextItem(-1, LVNI_SELECTED)));
        QTest::keyClick(&list, Qt::Key_Delete);
        QTest::keyClick(&list, Qt::Key_Insert);
        EXPECT_EQ(QApplication::activeModalWidget(), list.window());
    });
    EXPECT_THAT(Definitions(), HasSubstr("name=\"a\""));
}

} // namespace
} // namespace zelvar::test
