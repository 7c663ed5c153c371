#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/help/domain/help_markdown.h"

#include "ui/ostrel/keyed_rows.h"

#include <models/help_models.h>

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace ostrel::help {

// Spans as our own rich text: outside text escaped, line breaks kept, bold spans semibold in
// `boldColor`, links as underlined anchors in `linkColor`.
QString helpSpansRichText(const HelpSpans &spans, const QColor &boldColor, const QColor &linkColor);
// "01", "09", "10"; from 100 up as they are.
QString helpStepNumber(int number);

// One block of an article as the page shows it, keyed by its place: its kind ("heading",
// "paragraph", "bullet", "step"), its spans as rich text in the page's colours, and for steps
// the number and title. A long paragraph is several rows, one per piece of its lines; all
// but its last piece continue into the next row without a gap.
struct HelpBlockRow {
    enum Role { KindRole = Qt::UserRole + 1, HtmlRole, NumberRole, TitleRole, HasSpansRole, ContinuesRole };

    int key = 0;
    QString kind;
    HelpSpans spans;
    QString number;
    QString title;
    QColor boldColor;
    QColor linkColor;
    bool continues = false;

    bool operator==(const HelpBlockRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/settings/help/<slug>": one guide rendered from its markdown, with the kicker, and the
// feedback footer that contacts support or says thanks.
class HelpArticleModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // "loading", "error" or "data".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString kicker READ kicker NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The blocks as rows of HelpBlockRow's roles, so that a long article is built as it scrolls.
    Q_PROPERTY(QObject *blockRows READ blockRows CONSTANT)
    Q_PROPERTY(QColor boldColor READ boldColor WRITE setBoldColor NOTIFY changed)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY changed)
    // The width and font of the page's paragraphs, which a long paragraph is cut to fit.
    Q_PROPERTY(qreal textWidth READ textWidth WRITE setTextWidth NOTIFY changed)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont NOTIFY changed)

public:
    // The container must outlive the model.
    HelpArticleModel(core::ProviderContainer &container, core::PageNavigation navigation, QString slug,
                     QObject *parent = nullptr);

    const QString &slug() const { return m_slug; }
    QVariantMap texts() const;
    QString view() const;
    QString kicker() const;
    QString title() const;
    ui::KeyedRows<HelpBlockRow> *blockRows() const { return m_blockRows; }
    const std::vector<HelpBlock> &parsedBlocks() const { return m_blocks; }
    int parseCount() const { return m_parses; }
    // The thread the last parse ran on.
    QThread *parsedOn() const { return m_parsedOn; }
    QColor boldColor() const { return m_boldColor; }
    void setBoldColor(const QColor &color);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    qreal textWidth() const { return m_textWidth; }
    void setTextWidth(qreal width);
    QFont textFont() const { return m_textFont; }
    void setTextFont(const QFont &font);

    // What the error view says: what went wrong, or a lost connection.
    QString errorText() const;
    // "Retry" in the error view: the article is fetched again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void back();
    // Opens an article link in the system browser; only an address safeHelpLink accepts.
    Q_INVOKABLE bool openLink(const QString &link);
    // "Contact support": the new-ticket sheet, subject "Help: <title>" (none from the error view).
    Q_INVOKABLE void contactSupport(bool withTitle);
    // What the sheet reported: a created ticket leads to the support page.
    Q_INVOKABLE void contactFinished(bool created);
    // "Yes, thanks": the toast, then back.
    Q_INVOKABLE void sayThanks();
    Q_INVOKABLE void retranslate();

signals:
    void textsChanged();
    void changed();
    // The page opens the new-ticket sheet with this subject (empty: none).
    void contactRequested(const QString &subject);
    void toast(const QString &message);

private:
    void update();
    // Makes the blocks of a body in the thread pool, so that a long article never holds the window.
    QCoro::Task<void> parse(QString body);
    void renderBlocks();
    // Cuts the long paragraphs again in the thread pool for the current width and font.
    QCoro::Task<void> recut();
    void layoutChanged();
    // The rows in the page's colours, for the list.
    void showRows(QList<HelpBlockRow> rows);

    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
    QString m_slug;
    QColor m_boldColor{Qt::black};
    QColor m_linkColor{Qt::blue};
    ui::KeyedRows<HelpBlockRow> *m_blockRows;
    std::optional<QString> m_parsedBody;
    std::vector<HelpBlock> m_blocks;
    qreal m_textWidth = 0;
    QFont m_textFont;
    int m_cuts = 0;  // counts the cuts asked for; an older one's rows are dropped
    bool m_hasLongBlock = false;
    int m_parses = 0;
    QThread *m_parsedOn = nullptr;
    bool m_parsing = false;
    core::Subscription m_watch;
};

}  // namespace ostrel::help
