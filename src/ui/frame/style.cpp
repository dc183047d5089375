#include "ui/frame/style.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <QStyleFactory>

#include "ui/frame/indicator_edge_style.h"

namespace loomtide::ui {

// One rule per line; the order matters, because for equal specificity the later rule wins
// (a hovered task card takes its border from the hover rule, its background from its tone; a
// focused control takes its edge from its focus rule, which follows its hover rule).
//
// Every text reaches 4.5:1 on the background it sits on, and the edge of every control a user
// must find (fields, bordered buttons, task cards, the selected item) 3:1; the sheet's
// borderless buttons are told by their text alone. Focus is a 2-pixel edge: violet #5d54c1 on the
// light controls, near-black on the violet primary button, and ink #26243a around the current
// item of a list or table, which stays visible over a selection. Each focus rule takes from the
// padding what it adds to the border, so a control does not move when it takes the focus.
const char* const STYLE_SHEET =
    "QMainWindow,QDialog,QWidget#appRoot{background:#fbfaf7;color:#26243a}\n"
    "QStackedWidget,QScrollArea,QScrollArea>QWidget>QWidget{background:transparent}\n"
    "QLabel{color:#26243a;background:transparent}\n"
    "QLabel#logoMark{background:#6f66d9;color:white;border-radius:12px;font-size:20px;font-weight:800}\n"
    "QLabel#title{font-size:27px;font-weight:750;color:#292640}\n"
    "QLabel#subtitle,QLabel#muted,QLabel#sectionHint{color:#747187}\n"
    "QLabel#subtitle{font-size:13px;margin-left:47px;margin-bottom:3px}\n"
    "QLabel#sectionHint{font-size:12px}\n"
    "QLabel#heading{font-size:18px;font-weight:650;color:#302d47;margin-top:2px}\n"
    "QLabel#eyebrow{font-size:10px;font-weight:750;color:#77708a;letter-spacing:1px}\n"
    "QLabel#badge{background:#eeebff;color:#655bd0;border-radius:10px;padding:4px 9px;font-size:10px;font-weight:750}\n"
    "QLabel#localPill{background:#ffffff;color:#696284;border:1px solid #ded9f2;border-radius:10px;padding:5px "
    "9px;font-size:9px;font-weight:750}\n"
    "QLabel#heroTitle{font-size:18px;font-weight:700;color:#3a3556}\n"
    "QLabel#heroSubtitle{font-size:12px;color:#6f6986}\n"
    "QLabel#dialogTitle{font-size:23px;font-weight:700;color:#302d47}\n"
    "QLabel#welcomeText{font-size:13px;color:#5f5a70;line-height:1.4}\n"
    "QLabel#unsaved{color:#ab6120;font-weight:650}\n"
    "QLabel#findings{background:#fff5e8;border:1px solid #f4d8b7;border-radius:12px;padding:13px;color:#825834}\n"
    "QLabel#summary{background:#eef8f1;border:1px solid #cae8d2;border-radius:12px;padding:14px;color:#3b6650}\n"
    "QFrame#hero{background:#f0edff;border:1px solid #ded9fa;border-radius:14px}\n"
    "QPushButton{background:#ffffff;color:#403c55;border:1px solid #93909b;border-radius:10px;padding:9px "
    "13px;text-align:center}\n"
    "QPushButton:hover{border-color:#8e86df;color:#554cbe;background:#faf9ff}\n"
    "QPushButton:pressed{background:#f0edff}\n"
    "QPushButton#headerButton,QPushButton#quietButton{background:transparent;border:1px solid "
    "transparent;color:#6e6980;padding:7px 10px}\n"
    "QPushButton#headerButton:hover,QPushButton#quietButton:hover{background:#f0edff;border-color:#e3dffc;color:#"
    "574fbb}\n"
    "QPushButton#primary{background:#7067db;color:white;border:none;font-weight:700;padding:11px "
    "16px;border-radius:11px}\n"
    "QPushButton#primary:hover{background:#6258cc;color:white}\n"
    "QPushButton#softButton{background:#f1effc;color:#574f9f;border:1px solid #938ea6}\n"
    "QPushButton#softButton:hover{background:#e9e5fa;border-color:#948db1;color:#4d4597}\n"
    "QPushButton#warmButton{background:#fff2df;color:#8a5b2f;border:1px solid #a98d68;font-weight:650}\n"
    "QPushButton#warmButton:hover{background:#ffe9cc;border-color:#b28a58;color:#78491f}\n"
    "QPushButton#dangerQuiet{background:transparent;color:#a36161;border:1px solid transparent}\n"
    "QPushButton#dangerQuiet:hover{background:#fff0ef;border-color:#f1d1ce;color:#984e4e}\n"
    "QPushButton#template{text-align:left;padding:12px "
    "16px;font-size:12px;font-weight:550;border-radius:13px;color:#39354e}\n"
    "QPushButton#template[tone=\"mint\"]{background:#eaf8f1;border-color:#7b988b}\n"
    "QPushButton#template[tone=\"lavender\"]{background:#f0edff;border-color:#938dae}\n"
    "QPushButton#template[tone=\"sky\"]{background:#edf6fc;border-color:#8194a0}\n"
    "QPushButton#template[tone=\"peach\"]{background:#fff0e8;border-color:#a68c7f}\n"
    "QPushButton#template[tone=\"butter\"]{background:#fff8df;border-color:#9b9169}\n"
    "QPushButton#template[tone=\"rose\"]{background:#fff0f3;border-color:#a58a92}\n"
    "QPushButton#template[tone=\"sage\"]{background:#eef7e9;border-color:#86967d}\n"
    "QPushButton#template[tone=\"periwinkle\"]{background:#eef1ff;border-color:#8b90a8}\n"
    "QPushButton#template:hover{border-color:#9088d4;color:#4f47a7}\n"
    "QPushButton:focus,QPushButton#softButton:focus,QPushButton#warmButton:focus,QPushButton#dangerQuiet:focus{"
    "border:2px solid #5d54c1;padding:8px 12px}\n"
    "QPushButton#headerButton:focus,QPushButton#quietButton:focus{border:2px solid #5d54c1;padding:6px 9px}\n"
    "QPushButton#template:focus{border:2px solid #5d54c1;padding:11px 15px}\n"
    "QPushButton#primary:focus{border:2px solid #1d1b31;padding:9px 14px}\n"
    "QPushButton:disabled{color:#aaa6b5;background:#f1f0ed;border-color:#e6e3dd}\n"
    // A button with an object name would keep its own colours when disabled, its rule being the
    // more specific: these rules, as specific and later than its hover rule, grey it out.
    "QPushButton#primary:disabled,QPushButton#softButton:disabled,QPushButton#warmButton:disabled,QPushButton#"
    "template:disabled{color:#aaa6b5;background:#f1f0ed;border:1px solid #e6e3dd}\n"
    "QPushButton#headerButton:disabled,QPushButton#quietButton:disabled,QPushButton#dangerQuiet:disabled{color:#"
    "b7b3c1;background:transparent;border-color:transparent}\n"
    // No text colour here: a sheet's colour would also set the placeholder's, at half strength
    // (2.8:1), so the fields take both from the application palette.
    "QLineEdit,QComboBox{background:#ffffff;border:1px solid "
    "#8a8691;border-radius:9px;padding:7px;selection-background-color:#9691b0;selection-color:#26243a}\n"
    "QLineEdit:focus,QComboBox:focus{border:2px solid #5d54c1;padding:6px}\n"
    // Fusion's own faint focus frame inside the current item gives way to the item's ink edge.
    "QListWidget{background:transparent;border:none;border-radius:10px;padding:2px;outline:none}\n"
    "QListWidget:focus{border:2px solid #5d54c1;padding:0px}\n"
    "QListWidget::item{background:#ffffff;color:#37334a;border:1px solid #e7e3eb;border-radius:10px;padding:10px "
    "13px;margin:1px}\n"
    "QListWidget::item:hover{background:#f7f5ff;border-color:#d9d3f3}\n"
    "QListWidget::item:selected{background:#ece9ff;color:#4d45a1;border-color:#948cb6}\n"
    "QListWidget::item:focus{border:2px solid #26243a;padding:9px 12px}\n"
    "QTableView,QTableWidget{background:#ffffff;color:#39354b;border:1px solid "
    "#e2dee7;border-radius:10px;gridline-color:#eeebf0;padding:1px;selection-background-color:#928ea7;selection-"
    "color:#26243a}\n"
    "QTableView:focus,QTableWidget:focus{border:2px solid #5d54c1;padding:0px}\n"
    "QTableView::item:focus,QTableWidget::item:focus{border:2px solid #26243a}\n"
    "QHeaderView::section{background:#f5f2f8;color:#625d70;border:none;border-right:1px solid "
    "#e7e2ea;padding:8px;font-weight:650}\n"
    "QTabWidget::pane{border:1px solid #e1dce7;border-radius:10px;background:#ffffff;top:-1px}\n"
    "QTabBar::tab{background:#efedf2;color:#6e6a7a;border:none;padding:9px "
    "20px;margin-right:2px;border-top-left-radius:8px;border-top-right-radius:8px}\n"
    "QTabBar::tab:selected{background:#ffffff;color:#5d54c1;font-weight:700;border-top:2px solid "
    "#5d54c1;padding-top:7px}\n"
    "QTabBar::tab:focus{border:2px solid #5d54c1;padding:7px 18px}\n"
    "QCheckBox,QRadioButton{spacing:8px;color:#4b475a;padding:3px}\n"
    "QCheckBox:focus,QRadioButton:focus{border:2px solid #5d54c1;border-radius:6px;padding:1px}\n"
    "QStatusBar{background:#f4f1eb;color:#6e6a7a;border-top:1px solid #e8e3da}\n";

QString application_font_family() {
    QString windows = qEnvironmentVariable("WINDIR");
    if (windows.isEmpty()) {
        windows = QStringLiteral("C:/Windows");
    }
    const QDir fonts(QDir(windows).filePath(QStringLiteral("Fonts")));
    for (const char* file : FONT_FILES) {
        // A missing or unreadable file simply fails to register.
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(QString::fromLatin1(file)));
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                return families.first();
            }
        }
    }
    return QStringLiteral("Sans Serif");
}

QPalette application_palette(QPalette fusion) {
    // The fields' text and placeholder (see the sheet); a selection in a field, a menu or a combo
    // box's list: a tint of 3:1 on white under ink of 5:1, as in the tables.
    fusion.setColor(QPalette::Text, QColor(0x38, 0x34, 0x4b));
    fusion.setColor(QPalette::PlaceholderText, QColor(0x74, 0x71, 0x87));
    fusion.setColor(QPalette::Highlight, QColor(0x96, 0x91, 0xb0));
    fusion.setColor(QPalette::HighlightedText, QColor(0x26, 0x24, 0x3a));
    return fusion;
}

void apply_style(QApplication& app) {
    const QString family = application_font_family();
    app.setStyle(new IndicatorEdgeStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    app.setPalette(application_palette(app.style()->standardPalette()));
    app.setFont(QFont(family, 10));
    app.setStyleSheet(QString::fromUtf8(STYLE_SHEET));
}

}  // namespace loomtide::ui
