#include "hlavni_f.h"

#include "editace_f.h"

#include "dataset/datasource.h"
#include "dataset/memtable.h"
#include "utilities/messages.h"

#include <QAction>
#include <QApplication>
#include <QLabel>

// The main window's side of the record editor.

namespace {

// Opens the editor on panel unless one is open already; that one is left as it is.
void otevritEditaci(Thlavni &h, int panel)
{
    if (h.PocetEditaci > 0)
        return;
    auto *editor = new Teditace(&h);
    editor->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    if (h.EditaceLeft < 1)
        h.EditaceLeft = h.x() + 200;
    if (h.EditaceTop < 1)
        h.EditaceTop = h.y() + 150;
    editor->move(h.EditaceLeft, h.EditaceTop);
    editor->ZobrazitPanel(panel);
    editor->show();
    editor->raise();
    editor->activateWindow();
    ++h.PocetEditaci;
}

// The editor's state label follows the table of the panel it shows, while it is the active form.
void ukazatStav(int panel, const dataset::DataSource *source)
{
    auto *editor = qobject_cast<Teditace *>(QApplication::activeWindow());
    if (editor && editor->AktivniPanel == panel)
        editor->La_Stav->setText(Thlavni::TextStavu(source->state()));
}

} // namespace

void Thlavni::Akce_Editace_spotrExecute()
{
    if (!MemSpotrebice->isActive()) {
        ShowInfo(Akce(QStringLiteral("Akce_Editace_spotr"))->text(),
                 QStringLiteral("Tabulka spotřebiče není aktivní."));
        return;
    }
    otevritEditaci(*this, 0);
}

void Thlavni::Akce_Editace_merExecute()
{
    const QString caption = Akce(QStringLiteral("Akce_Editace_mer"))->text();
    QString refusal;
    if (!MemSpotrebice->isActive())
        refusal = QStringLiteral("Tabulka spotřebiče není aktivní.");
    else if (MemSpotrebice->recordCount() == 0)
        refusal = QStringLiteral("V tabulce spotřebiče musí být založen alespoň jeden záznam.");
    else if (MemSpotrebice->recNo() == 0)
        refusal
            = QStringLiteral("V tabulce spotřebiče musí být vybrán záznam konkrétního spotřebiče.");
    else if (!MemMereni->isActive())
        refusal = QStringLiteral("Tabulka měření není aktivní.");
    if (!refusal.isEmpty()) {
        ShowInfo(caption, refusal);
        return;
    }
    otevritEditaci(*this, 1);
}

void Thlavni::DSSpotrebiceStateChange()
{
    ukazatStav(0, DSSpotrebice);
}

void Thlavni::DSMereniStateChange()
{
    ukazatStav(1, DSMereni);
}
