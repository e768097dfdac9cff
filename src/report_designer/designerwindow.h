#pragma once

#include "report_engine/compiledtemplate.h"
#include "report_engine/report.h"

#include <QMainWindow>
#include <memory>

class QDockWidget;

// The report designer: a modal window over one template with the canvas, a property inspector
// for the selection, the data tree (fields of the bound data sources, the report variables and
// the system values), menus and tool bars for every command, undo and redo with their history,
// page set-up, preview (F5) with the job's data, and saving back to the template file.
namespace report {

class DesignModel;
class DesignerCanvas;

class DesignerWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Works on a copy of the report's template; the report's data sources and variables serve
    // the data tree and the preview.
    explicit DesignerWindow(const Report &report, QWidget *parent = nullptr);
    ~DesignerWindow() override;

    DesignModel *model() const;
    DesignerCanvas *canvas() const;

    // Shows the window modally until it is closed; closing with unsaved changes asks to save
    // ("Ano" / "Ne" / "Zrušit").
    void exec();

    bool save(); // to the template file; a Czech message when it cannot be written
    bool saveAs(); // asks for the file through the save dialog

    // The window's commands by objectName ("Save", "Undo", "InsertText", "InsertBand_pageHeader",
    // "AlignLeft", "ZoomFitPage", "GridSnap", ...); null for an unknown name.
    QAction *action(const QString &name) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions(QDockWidget *inspectorDock, QDockWidget *dataDock);
    void fillHistory();
    void updateNames();
    void updateState();
    void addBand(BandType type);
    void moveBand(int step); // the current band one place up (-1) or down (1)
    void copy();
    void cut();
    void paste();
    void remove();
    void preview();
    void pageSetup();
    bool writeTo(const QString &path);
    void restoreSettings();
    void saveSettings();

    class Private;
    std::unique_ptr<Private> d;
};

// The run mode "designer": opens the designer on the report's loaded template, modally.
void runDesigner(const Report &report, QWidget *parent = nullptr);

} // namespace report
