/*
 * Tests an open dialog that may answer with a folder whose extension is listed as a bundle, and
 * the name filter built for file dialogs. Each fixture test opens the dialog on a temporary folder
 * holding a bundle, a plain folder and a single file, selects one entry and accepts, then checks
 * chosenPath and whether the dialog is still shown.
 */
#include "app/qt_file_dialogs.h"
#include "app_test_support.h"

#include <QFileDialog>

namespace subrook::test {
namespace {

// The open panel of the extractor must be able to answer with an .fcpxmld bundle, which is a
// folder, while an ordinary folder is still only stepped into.
class BundleDialogTest : public ::testing::Test {
protected:
    BundleDialogTest() {
        // Named in capitals while the tests pass the lower-case extension, so the bundle is
        // recognised regardless of letter case.
        fs::create_directories(tmp / "Cut.FCPXMLD");
        fs::create_directories(tmp / "Plain folder");
        writeFile(tmp / "Cut.FCPXMLD" / "Cut.fcpxml", "<fcpxml/>");
        writeFile(tmp / "single.fcpxml", "<fcpxml/>");
    }

    TempDir tmp;
};

TEST_F(BundleDialogTest, SelectedBundleIsTheAnswer) {
    BundleAwareFileDialog dialog(nullptr, {"fcpxmld"});
    dialog.setDirectory(toQString(tmp.path()));
    dialog.open();
    dialog.selectFile(toQString(tmp / "Cut.FCPXMLD"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.chosenPath().has_value());
    EXPECT_EQ(*dialog.chosenPath(), tmp / "Cut.FCPXMLD");
}

TEST_F(BundleDialogTest, SelectedFileIsTheAnswer) {
    BundleAwareFileDialog dialog(nullptr, {"fcpxmld"});
    dialog.setDirectory(toQString(tmp.path()));
    dialog.open();
    dialog.selectFile(toQString(tmp / "single.fcpxml"));
    dialog.accept();
    ASSERT_TRUE(dialog.chosenPath().has_value());
    EXPECT_EQ(*dialog.chosenPath(), tmp / "single.fcpxml");
}

TEST_F(BundleDialogTest, PlainFolderIsEnteredNotChosen) {
    BundleAwareFileDialog dialog(nullptr, {"fcpxmld"});
    dialog.setDirectory(toQString(tmp.path()));
    dialog.open();
    dialog.selectFile(toQString(tmp / "Plain folder"));
    dialog.accept();
    // Accepting a plain folder steps into it: the dialog stays shown with no answer, and reject
    // closes it.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.chosenPath().has_value());
    dialog.reject();
}

TEST_F(BundleDialogTest, WithoutBundleExtensionsAFolderIsNeverTheAnswer) {
    BundleAwareFileDialog dialog(nullptr, {});
    // Uses Qt's own dialog widget rather than the platform dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(toQString(tmp.path()));
    dialog.open();
    dialog.selectFile(toQString(tmp / "Cut.FCPXMLD"));
    dialog.accept();
    EXPECT_FALSE(dialog.chosenPath().has_value());
    dialog.reject();
}

TEST(QtFileDialogsTest, NameFilterShowsBothLetterCases) {
    // Each extension appears in lower and upper case, and the label lists the upper-case names
    // joined by commas.
    EXPECT_EQ(QtFileDialogs::nameFilter({"srt"}), "SRT (*.srt *.SRT)");
    EXPECT_EQ(QtFileDialogs::nameFilter({"fcpxml", "fcpxmld"}),
              "FCPXML, FCPXMLD (*.fcpxml *.FCPXML *.fcpxmld *.FCPXMLD)");
}

} // namespace
} // namespace subrook::test
