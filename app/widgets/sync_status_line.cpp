/*
 * Keeps a label in step with the recorded sync outcomes. refresh() builds the whole text into
 * status_, and fit() derives the shown text from it for the present width, again after a resize.
 * Because fitting starts from status_ and not from the label's text, breaks added for a narrow
 * label disappear when it widens.
 */
#include "app/widgets/sync_status_line.h"

#include "app/notices/user_texts.h"
#include "app/outcome/sync_outcome.h"
#include "app/outcome/sync_outcomes.h"

namespace nocturna {

SyncStatusLine::SyncStatusLine(const SyncOutcomes& outcomes, QWidget* parent) : QLabel(parent), outcomes_(outcomes) {
    setObjectName(QStringLiteral("syncStatusLine"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(90, 90, 90));
    setPalette(colours);
    connect(&outcomes_, &SyncOutcomes::recorded, this, &SyncStatusLine::refresh);
    // Outcomes recorded before the connection was made send no signal to this label, so they are
    // read once here.
    refresh();
}

void SyncStatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void SyncStatusLine::refresh() {
    const SyncOutcomes& outcomes = outcomes_;
    status_ = syncStatusText(outcomes.last(SyncPass::alarmsAndLogs), outcomes.last(SyncPass::stateInfo),
                             {.cycle = outcomes.fromEarlierRun(SyncPass::alarmsAndLogs),
                              .statePass = outcomes.fromEarlierRun(SyncPass::stateInfo)});
    fit();
}

void SyncStatusLine::fit() {
    const int room = contentsRect().width();
    QStringList lines = status_.split(QChar('\n'));
    for (QString& line : lines) {
        if (fontMetrics().horizontalAdvance(line) > room) {
            // A line that is too long, such as "done（3）", becomes "done" and "（3）"; one without
            // this full-width bracket is left to word wrapping.
            line.replace(QStringLiteral("（"), QStringLiteral("\n（"));
        }
    }
    setText(lines.join(QChar('\n')));
}

}  // namespace nocturna
