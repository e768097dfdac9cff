#include "editace_f.h"

#include "actionbutton.h"
#include "frame_mereni_f.h"
#include "frame_spotr_f.h"
#include "hlavni_f.h"
#include "imagelist.h"
#include "interak_panel_f.h"
#include "lhuty.h"

#include "data_controls/datacombobox.h"
#include "data_controls/dataedit.h"
#include "data_controls/fieldlink.h"
#include "dataset/datasource.h"
#include "dataset/memtable.h"
#include "utilities/clock.h"
#include "utilities/dialogrun.h"
#include "utilities/messages.h"
#include "utilities/uconfirmedit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using dataset::MemTable;
using dataset::TableState;

bool isEditing(const MemTable *table)
{
    return table->isEditing();
}

// The editor's own image list, by index: desktop theme names, Qt's pictures as fallback.
QIcon editorImage(int index)
{
    struct Image
    {
        int index;
        const char *themeName;
        QStyle::StandardPixmap fallback;
    };
    static const Image images[] = {
        {4, "document-new", QStyle::SP_FileIcon},
        {7, "edit-undo", QStyle::SP_DialogCancelButton},
        {8, "document-save", QStyle::SP_DialogSaveButton},
        {9, "window-close", QStyle::SP_DialogCloseButton},
        {12, "computer", QStyle::SP_ComputerIcon},
        {13, "document-properties", QStyle::SP_FileDialogInfoView},
        {14, "view-calendar", QStyle::SP_FileDialogDetailedView},
    };
    for (const Image &image : images) {
        if (image.index == index)
            return ThemeIcon(image.themeName, image.fallback);
    }
    return {};
}

// Dates are stored as text and ordered as text, so only the full form "YYYY-MM-DD" will do.
bool isDashDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    return form.match(text).hasMatch()
        && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

void setTextIfGiven(MemTable *table, const char *field, const QString &value)
{
    if (!value.isEmpty())
        table->setValue(QLatin1String(field), value);
}

const QString NotSavedText
    = QStringLiteral("Záznam není uložený. Nejprve musíte uložit nebo zrušit provedené změny.");

} // namespace

Teditace::Teditace(QObject *owner) : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("editace"));
    // Back from another program straight into another window of this one: the editor then
    // gets no deactivation of its own, so the leave question is asked here.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (!m_leftProgram || !window)
            return;
        m_leftProgram = false;
        if (window != windowHandle() && isVisible() && !QApplication::activeModalWidget())
            FormDeactivate();
    });
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    // A window of its own rather than a child of the main window, whose shortcuts (Ins among
    // them) would otherwise stay live here too; it still goes when its owner goes.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    setFixedSize(580, 489);

    PanelHost = new QWidget(this);
    PanelHost->setObjectName(QStringLiteral("PanelHost"));
    PanelHost->setGeometry(0, 0, 580, 408);
    auto *hostLayout = new QVBoxLayout(PanelHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);

    DBNavigator = new dc::DataNavigator(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->setGeometry(8, 416, 145, 30);
    DBNavigator->setBeforeAction(
        [this](dc::DataNavigator::Button button) { return DBNavigatorBeforeAction(button); });

    La_Stav = new QLabel(this);
    La_Stav->setObjectName(QStringLiteral("La_Stav"));
    La_Stav->setGeometry(164, 424, 200, 17);

    Akce_TypSpotrebice = addEditorAction("Akce_TypSpotrebice", QString(), nullptr, 12,
                                         &Teditace::Akce_TypSpotrebiceExecute);
    Akce_TypMereni = addEditorAction("Akce_TypMereni", QString(), nullptr, 13,
                                     &Teditace::Akce_TypMereniExecute);
    Akce_Novy = addEditorAction("Akce_Novy", QStringLiteral("Nový"), "Ins", 4,
                                &Teditace::Akce_NovyExecute);
    Akce_Storno = addEditorAction("Akce_Storno", QStringLiteral("Storno"), nullptr, 7,
                                  &Teditace::Akce_StornoExecute);
    Akce_Ulozit = addEditorAction("Akce_Ulozit", QStringLiteral("Uložit změny"), "Ctrl+S", 8,
                                  &Teditace::Akce_UlozitExecute);
    Akce_ZavritForm = addEditorAction("Akce_ZavritForm", QStringLiteral("Zavřít"), "Esc", 9,
                                      &Teditace::Akce_ZavritFormExecute);
    Akce_InteraktPanel = addEditorAction("Akce_InteraktPanel", QString(), nullptr, 14,
                                         &Teditace::Akce_InteraktPanelExecute);
    Akce_SestavaNull = addEditorAction("Akce_SestavaNull", QString(), nullptr, -1,
                                       &Teditace::Akce_SestavaNullExecute);

    struct ButtonDef
    {
        const char *name;
        QAction *action;
        QRect geometry;
        const char *caption;
    };
    const ButtonDef buttons[] = {
        // Widths for the captions at the desktop's default font, in the same row.
        {"Tl_TypSpotrebice", Akce_TypSpotrebice, {8, 448, 96, 30}, nullptr},
        {"Tl_TypMereni", Akce_TypMereni, {108, 448, 130, 30}, nullptr},
        {"Tl_Novy", Akce_Novy, {242, 448, 64, 30}, nullptr},
        {"Tl_Storno", Akce_Storno, {310, 448, 72, 30}, nullptr},
        {"Tl_Ulozit", Akce_Ulozit, {386, 448, 110, 30}, nullptr},
        {"Tl_ZavritForm", Akce_ZavritForm, {500, 448, 68, 30}, "Zrušit"},
    };
    QList<QWidget *> buttonRow;
    for (const ButtonDef &b : buttons) {
        auto *button = new ActionButton(b.action,
                                        b.caption ? QString::fromUtf8(b.caption) : QString(), this);
        button->setObjectName(QLatin1String(b.name));
        button->setGeometry(b.geometry);
        buttonRow << button;
    }

    FormCreate();
    // The frames are built after the buttons; Tab still goes through the record first, and the
    // editor opens with the focus in the record's first field.
    putLastInTabOrder(this, buttonRow);
}

QAction *Teditace::addEditorAction(const char *name, const QString &caption, const char *shortcut,
                                   int image, void (Teditace::*handler)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    if (shortcut)
        action->setShortcut(QKeySequence(QLatin1String(shortcut)));
    action->setShortcutContext(Qt::WindowShortcut);
    if (image >= 0)
        action->setIcon(editorImage(image));
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
    return action;
}

void Teditace::FormCreate()
{
    FrameSpotr = new TFrameSpotr(this);
    FrameSpotr->Inicializace();
    PanelHost->layout()->addWidget(FrameSpotr);
    FrameSpotr->hide();

    FrameMereni = new TFrameMereni(this);
    FrameMereni->Inicializace();
    PanelHost->layout()->addWidget(FrameMereni);
    FrameMereni->hide();

    Akce_TypSpotrebice->setText(QStringLiteral("Spotrebice"));
    Akce_TypMereni->setText(QStringLiteral("Revize / zkouška"));

    DBNavigator->setDataSource(hlavni->DSSpotrebice);

    // Closing the register closes the tables under the editor; with them nothing is left to
    // edit or save.
    connect(hlavni->DSSpotrebice, &dataset::DataSource::stateChanged, this, [this] {
        if (!hlavni->MemSpotrebice->isActive() && isVisible()) {
            m_withoutQuestion = true;
            close();
        }
    });
}

Teditace::PanelParts Teditace::panel(int index) const
{
    if (index == 1)
        return {FrameMereni, hlavni->DSMereni, &Teditace::NoveMereni, &Teditace::UlozitMereni,
                "Editace - revize / zkouška"};
    return {FrameSpotr, hlavni->DSSpotrebice, &Teditace::NovySpotrebic, &Teditace::UlozitSpotrebic,
            "Editace - spotřebiče"};
}

void Teditace::ZobrazitPanel(int Panel)
{
    AktivniPanel = Panel;
    if (Panel != 0 && Panel != 1)
        return;
    const PanelParts shown = panel(Panel);
    const PanelParts hidden = panel(1 - Panel);
    hidden.frame->hide();
    shown.frame->show();
    Akce_TypSpotrebice->setEnabled(Panel != 0);
    Akce_TypMereni->setEnabled(Panel == 0);
    Akce_InteraktPanel->setEnabled(Panel == 0);
    setWindowTitle(QString::fromUtf8(shown.caption));
    La_Stav->setText(Thlavni::TextStavu(shown.source->state()));
    // The shown record is what the user works on next, whichever button switched to it.
    if (!shown.frame->isAncestorOf(focusWidget())) {
        QWidget *first = shown.frame->nextInFocusChain();
        while (first != shown.frame && !(first->focusPolicy() & Qt::TabFocus))
            first = first->nextInFocusChain();
        if (shown.frame->isAncestorOf(first))
            first->setFocus(Qt::OtherFocusReason);
    }
}

void Teditace::switchPanel(int target)
{
    if (isEditing(panel(1 - target).source->dataSet())) {
        ShowInfo(QStringLiteral("Změna panelu"),
                 QStringLiteral("Záznam není uložený. Pro přepnutí na jiný panel musíte uložit "
                                "nebo zrušit provedené změny."));
        return;
    }
    ZobrazitPanel(target);
}

void Teditace::Akce_TypSpotrebiceExecute()
{
    switchPanel(0);
}

void Teditace::Akce_TypMereniExecute()
{
    switchPanel(1);
}

void Teditace::Akce_NovyExecute()
{
    (this->*shownPanel().novy)();
}

void Teditace::Akce_UlozitExecute()
{
    (this->*shownPanel().ulozit)();
}

void Teditace::Akce_StornoExecute()
{
    shownPanel().source->dataSet()->cancel();
}

void Teditace::Akce_ZavritFormExecute()
{
    close();
}

void Teditace::NovySpotrebic()
{
    MemTable *spotrebice = hlavni->MemSpotrebice;
    if (isEditing(spotrebice)) {
        ShowInfo(QStringLiteral("Nový spotřebič"), NotSavedText);
        return;
    }
    spotrebice->append();
}

void Teditace::NoveMereni()
{
    MemTable *spotrebice = hlavni->MemSpotrebice;
    MemTable *mereni = hlavni->MemMereni;
    if (isEditing(mereni)) {
        ShowInfo(QStringLiteral("Nové měření"), NotSavedText);
        return;
    }
    if (spotrebice->isEmpty() || spotrebice->isNull(QStringLiteral("SkupPouz"))
        || spotrebice->isNull(QStringLiteral("TridaOchrany"))
        || spotrebice->isNull(QStringLiteral("TypNepripevSpotreb"))) {
        ShowInfo(QStringLiteral("Nové měření"),
                 QStringLiteral("Pozor, karta tohoto spotřebiče nemá vyplněné kolonky pro určení "
                                "lhůty! Nejprve na kartě spotřebiče doplňte požadované údaje."));
        return;
    }

    const TNastavProgramu &nastaveni = hlavni->NastavProgramu;
    // Any stored value other than 1 means today, as 0 does.
    const QDate datum = nastaveni.VychoziDatum == 1 && hlavni->DatumPosledniho.isValid()
        ? hlavni->DatumPosledniho
        : Today();
    // Looked up before the row is appended, so a missing interval leaves no half-filled row.
    const int mesice
        = UrcitLhutu(nastaveni.VychoziTypUkonu, spotrebice->asString(QStringLiteral("SkupPouz")),
                     spotrebice->asString(QStringLiteral("TridaOchrany")),
                     spotrebice->asInteger(QStringLiteral("TypNepripevSpotreb")));
    const qint32 spotrebicId = spotrebice->asInteger(QStringLiteral("Id"));
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");

    mereni->append();
    mereni->setValue(QStringLiteral("Spotrebic_id"), spotrebicId);
    setTextIfGiven(mereni, "TypUkonu", nastaveni.VychoziTypUkonu);
    mereni->setValue(QStringLiteral("Datum"), datum.toString(dateFormat));
    // The day is clamped to the end of a shorter month: 31 January + 1 month is 28/29 February.
    mereni->setValue(QStringLiteral("DatumPristi"), datum.addMonths(mesice).toString(dateFormat));
    setTextIfGiven(mereni, "RevTechnik", nastaveni.VychoziRevTechnik);
    setTextIfGiven(mereni, "MerPristroj", nastaveni.VychoziMerPristroj1);
    setTextIfGiven(mereni, "MerPristroj2", nastaveni.VychoziMerPristroj2);
}

bool Teditace::showRequiredMissing(QLabel *label, QWidget *control)
{
    ShowInfo(QStringLiteral("Schází údaj v kolonce ") + label->text(),
             QStringLiteral("Tato kolonka musí být vyplněna!"));
    control->setFocus();
    return false;
}

bool Teditace::checkDate(dc::DataEdit *edit, QLabel *label, bool required)
{
    const QString text = edit->text();
    if (text.isEmpty())
        return !required || showRequiredMissing(label, edit);
    if (isDashDate(text))
        return true;
    ShowInfo(QStringLiteral("Chybný vstup"),
             QStringLiteral("\"") + text + QStringLiteral("\" v kolonce ") + label->text()
                 + QStringLiteral(" není platné datum. Datum se zapisuje ve tvaru RRRR-MM-DD, "
                                  "například 2024-03-05."));
    edit->setFocus();
    return false;
}

void Teditace::UlozitSpotrebic()
{
    if (!isEditing(hlavni->MemSpotrebice))
        return;
    // Text that a control refused is reported, and nothing is saved while it is there.
    if (!dc::FieldLink::updateRecord(hlavni->DSSpotrebice))
        return;
    if (FrameSpotr->Ed_Nazev->text().isEmpty()) {
        showRequiredMissing(FrameSpotr->La_Nazev, FrameSpotr->Ed_Nazev);
        return;
    }
    hlavni->ZapsatSpotrebic();
}

void Teditace::UlozitMereni()
{
    MemTable *mereni = hlavni->MemMereni;
    if (!isEditing(mereni))
        return;
    if (!dc::FieldLink::updateRecord(hlavni->DSMereni))
        return;
    if (mereni->isNull(QStringLiteral("Spotrebic_id"))) {
        ShowInfo(QStringLiteral("Chyba v identifikaci záznamu spotřebiče"),
                 QStringLiteral("V kolonce Spotrebic_id musí být Id záznamu konkrétního "
                                "spotřebiče."));
        return;
    }
    if (FrameMereni->CB_TypUkonu->currentText().isEmpty()) {
        showRequiredMissing(FrameMereni->La_TypUkonu, FrameMereni->CB_TypUkonu);
        return;
    }
    if (!checkDate(FrameMereni->Ed_Datum, FrameMereni->La_Datum, true)
        || !checkDate(FrameMereni->Ed_DatumPristi, FrameMereni->La_DatumPristi, false))
        return;
    hlavni->ZapsatMereni();
}

void Teditace::Akce_InteraktPanelExecute()
{
    const DialogAnswer answer
        = SpustitInterakPanel(this, hlavni->NastavProgramu.VychoziTypUkonu, hlavni->Lhuty);
    if (answer.result != ModalResult::Ok)
        return;
    const QStringList parts = answer.text.split(QLatin1Char('-'));
    if (parts.size() < 4)
        return;
    MemTable *spotrebice = hlavni->MemSpotrebice;
    if (spotrebice->state() == TableState::Browse)
        spotrebice->edit();
    spotrebice->setValue(QStringLiteral("SkupPouz"), parts[1]);
    spotrebice->setValue(QStringLiteral("TridaOchrany"), parts[2] + QLatin1Char('.'));
    spotrebice->setValue(QStringLiteral("TypNepripevSpotreb"), parts[3].toInt());
}

void Teditace::Akce_SestavaNullExecute()
{
    MemTable *spotrebice = hlavni->MemSpotrebice;
    if (spotrebice->state() == TableState::Browse)
        spotrebice->edit();
    spotrebice->setNull(QStringLiteral("Sestava"));
}

bool Teditace::DBNavigatorBeforeAction(dc::DataNavigator::Button)
{
    return !hlavni->RadekRozpracovan();
}

void Teditace::FormCloseQuery(bool &CanClose)
{
    CanClose = true;
    MemTable *table = shownPanel().source->dataSet();
    if (!isEditing(table))
        return;
    // About this window's record, also when closing the program or the register closes it.
    const DialogOwner owner(this);
    switch (AskYesNoCancel(windowTitle(), QStringLiteral("Pozor!"),
                           QStringLiteral("Formulář je v režimu editace. Pokud byly hodnoty "
                                          "záznamu změněny, chcete je uložit?"))) {
    case ModalResult::Cancel:
        CanClose = false;
        break;
    case ModalResult::Yes:
        Akce_UlozitExecute();
        // A refused save keeps the editor open with the row as the user left it.
        CanClose = !isEditing(table);
        break;
    case ModalResult::No:
        table->cancel();
        break;
    default:
        break;
    }
}

void Teditace::closeEvent(QCloseEvent *event)
{
    // Ignored until the question is answered: an error while saving keeps the editor open.
    event->ignore();
    bool canClose = true;
    if (!m_withoutQuestion)
        FormCloseQuery(canClose);
    m_withoutQuestion = false;
    if (!canClose)
        return;
    FormClose();
    event->accept();
}

void Teditace::FormClose()
{
    hlavni->EditaceLeft = x();
    hlavni->EditaceTop = y();
    hlavni->PocetEditaci = 0;
}

bool Teditace::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    // Only leaving for another window of the program counts; the editor's own messages and
    // dialogs, which are modal, do not.
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !m_deactivating
        && !QApplication::activeModalWidget() && !returningFromDialog(this)) {
        if (!QApplication::activeWindow())
            m_leftProgram = true; // the question waits for the return to the program
        else if (QApplication::activeWindow() != this)
            FormDeactivate();
    }
    return result;
}

void Teditace::FormDeactivate()
{
    const QScopedValueRollback guard(m_deactivating, true);
    if (isEditing(hlavni->MemSpotrebice) || isEditing(hlavni->MemMereni)) {
        const QPointer<QWidget> entered = QApplication::activeWindow();
        // The question, and what saving says, are about this window's record: they belong to it,
        // so the window manager keeps them above it rather than above the window entered, which
        // the editor (staying on top) would cover at the next click.
        const DialogOwner owner(this);
        switch (TConfirmEditForm::Execute(QStringLiteral("Záznam byl změněn"),
                                          QStringLiteral("Při vstupu na hlavní formulář musí být "
                                                         "záznam uložen. Chcete uložit změny?"))) {
        case ModalResult::Yes:
            Akce_Ulozit->trigger();
            break;
        case ModalResult::No:
            Akce_Storno->trigger();
            break;
        default:
            returnToEditor();
            return;
        }
        // A refused save leaves the row being edited: the user goes back to finish it.
        if (isEditing(hlavni->MemSpotrebice) || isEditing(hlavni->MemMereni)) {
            returnToEditor();
            return;
        }
        // The closed question gave the editor its activation back; the user goes on where they
        // went.
        if (entered && entered != this)
            returnToWindow(entered);
    }
    La_Stav->setText(Thlavni::TextStavu(TableState::Browse));
}

void Teditace::returnToEditor()
{
    returnToWindow(this);
}

bool Teditace::ZavritOtevreny()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *editor = qobject_cast<Teditace *>(window);
        if (editor && editor->isVisible() && !editor->close())
            return false;
    }
    return true;
}
