// The editing aids' switches in the settings store: on when absent, off only for "false",
// and read by each document window when it is made.

#include "TestMain.h"
#include "editor/EditingSettings.h"
#include "editor/frmDocument.h"

#include <QSettings>

using editor::EditingSettings;

class TestEditingSettings : public QObject {
    Q_OBJECT
private slots:
    void absentKeysAreOn() {
        QSettings(QStringLiteral("NordigHTML"), QStringLiteral("NordigHTML")).remove("Editing");
        QCOMPARE(EditingSettings::Read(), EditingSettings{});
        QVERIFY(EditingSettings::Read().closeTags && EditingSettings::Read().spelling);
    }
    void onlyFalseSwitchesOff() {
        QSettings s(QStringLiteral("NordigHTML"), QStringLiteral("NordigHTML"));
        s.setValue("Editing/CloseTags", "FALSE");
        s.setValue("Editing/AutoIndent", "no");
        s.setValue("Editing/Completion", "");
        s.sync();
        const EditingSettings read = EditingSettings::Read();
        QVERIFY(!read.closeTags);
        QVERIFY(read.autoIndent);
        QVERIFY(read.completion);
    }
    void roundTripAndWindowsReadOnCreation() {
        EditingSettings some;
        some.completion = false;
        some.validate = false;
        some.Write();
        QCOMPARE(EditingSettings::Read(), some);
        frmDocument first;
        QCOMPARE(first.Editing, some);
        EditingSettings::AllOff().Write();
        QCOMPARE(first.Editing, some); // a window keeps what it read
        frmDocument second;
        QCOMPARE(second.Editing, EditingSettings::AllOff());
    }
};

NORDIG_TEST_MAIN(TestEditingSettings)
#include "tst_editingsettings.moc"
