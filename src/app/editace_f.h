#pragma once

#include "data_controls/datanavigator.h"

#include <QWidget>

class QAction;
class QLabel;
class TFrameMereni;
class TFrameSpotr;
namespace dc {
class DataEdit;
}
namespace dataset {
class DataSource;
class MemTable;
} // namespace dataset

// The record editor: a non-modal tool window that edits the current rows of the main window's
// appliance and measurement tables in place, one panel at a time. At most one exists; it frees
// itself when closed.
class Teditace : public QWidget
{
    Q_OBJECT
public:
    // The editor is freed with its owner (the main window) when it is still open then.
    explicit Teditace(QObject *owner);

    TFrameSpotr *FrameSpotr = nullptr;
    TFrameMereni *FrameMereni = nullptr;
    int AktivniPanel = 0; // 0 appliances, 1 measurements

    QWidget *PanelHost = nullptr;
    dc::DataNavigator *DBNavigator = nullptr;
    QLabel *La_Stav = nullptr;

    QAction *Akce_TypSpotrebice = nullptr;
    QAction *Akce_TypMereni = nullptr;
    QAction *Akce_Novy = nullptr;
    QAction *Akce_Storno = nullptr;
    QAction *Akce_Ulozit = nullptr;
    QAction *Akce_ZavritForm = nullptr;
    QAction *Akce_InteraktPanel = nullptr;
    QAction *Akce_SestavaNull = nullptr;

    void ZobrazitPanel(int Panel);
    void NovySpotrebic();
    void NoveMereni();
    void UlozitSpotrebic();
    void UlozitMereni();

    // Closes the open editor, if any, as its close box does (asking when a row is being
    // edited). False when the user keeps it open, so the caller must not go on.
    static bool ZavritOtevreny();

public slots:
    void Akce_TypSpotrebiceExecute();
    void Akce_TypMereniExecute();
    void Akce_NovyExecute();
    void Akce_StornoExecute();
    void Akce_UlozitExecute();
    void Akce_ZavritFormExecute();
    void Akce_InteraktPanelExecute();
    void Akce_SestavaNullExecute();

public:
    // False aborts the navigator's move.
    bool DBNavigatorBeforeAction(dc::DataNavigator::Button Button);
    void FormCloseQuery(bool &CanClose);
    void FormDeactivate();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct PanelParts
    {
        QWidget *frame;
        dataset::DataSource *source;
        void (Teditace::*novy)();
        void (Teditace::*ulozit)();
        const char *caption;
    };
    PanelParts panel(int index) const;
    PanelParts shownPanel() const { return panel(AktivniPanel); }
    void FormCreate();
    void FormClose();
    QAction *addEditorAction(const char *name, const QString &caption, const char *shortcut,
                             int image, void (Teditace::*handler)());
    void switchPanel(int target);
    void returnToEditor();
    bool showRequiredMissing(QLabel *label, QWidget *control);
    bool checkDate(dc::DataEdit *edit, QLabel *label, bool required);

    bool m_withoutQuestion = false;
    bool m_deactivating = false;
    bool m_leftProgram = false; // deactivated towards another program; asked on the way back
};
