/*
 * Holds the state behind the welcome screen: a two-slide carousel, texts that depend on the tone,
 * and sign-in by e-mailed link, pasted link or QR code. sendMagicLink() checks the address and
 * marks the form busy, then requestLink() waits for the client and records either the address or
 * an error key. panel() derives the visible panel from m_showQr and m_sentTo. Texts are looked up
 * on each read, so a change of state or tone only has to emit the matching signal.
 */
#include "features/onboarding/presentation/onboard_welcome_view_model.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/auth/presentation/auth_texts.h"
#include "features/onboarding/presentation/magic_link_paste.h"
#include "ui/ostrel/primitives/ostrel_prefs.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include <magic_link_auth_client.h>

#include <QClipboard>
#include <QGuiApplication>

namespace ostrel::onboarding {

namespace {

using auth::authText;

using ui::OstrelTone;

const QString kAccent = QStringLiteral("#FF4200");

// Styled text of our own texts: each piece escaped, line breaks kept, the accent coloured.
QString spans(const QString &plain, const QString &accent, bool italic, const QString &after = {})
{
    // Line breaks are put in after the escaping, which would otherwise turn their tags into
    // visible text.
    const auto escaped = [](const QString &text) {
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    QString accentSpan = escaped(accent);
    if (italic)
        accentSpan = QStringLiteral("<i>") + accentSpan + QStringLiteral("</i>");
    // Colour and accent go into one arg() call, so a "%1" or "%2" inside the accent text is not
    // taken for a place to fill.
    return escaped(plain) + QStringLiteral("<font color=\"%1\">%2</font>").arg(kAccent, accentSpan) + escaped(after);
}

QVariantMap pillar(const QString &number, const QString &titleKey, const QString &bodyKey)
{
    // The number is a translation key too, like the title and the body.
    return {{QStringLiteral("number"), authText(number)},
            {QStringLiteral("title"), authText(titleKey)},
            {QStringLiteral("body"), authText(bodyKey)}};
}

}  // namespace

// The error must not be null, as std::rethrow_exception requires; requestLink() calls this only
// after a failure. The result is a translation key with its arguments, not a finished text.
LinkRequestError linkRequestError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const api::MagicLinkException &e) {
        // No status means that no answer came, which has a text of its own; otherwise the
        // exception's message is shown as the server's.
        if (!e.status())
            return {QStringLiteral("auth.errors.panelUnreachable"), {}};
        return {QStringLiteral("auth.errors.serverSaid"), {{QStringLiteral("message"), e.message()}}};
    } catch (const std::exception &e) {
        return {QStringLiteral("auth.errors.magicLinkSendFailed"),
                {{QStringLiteral("message"), QString::fromUtf8(e.what())}}};
    } catch (...) {
        return {QStringLiteral("auth.errors.magicLinkSendFailed"),
                {{QStringLiteral("message"), QStringLiteral("unknown error")}}};
    }
}

// Empty factories and an empty reader are replaced by Qt timers and the application's clipboard.
// m_qrTimers keeps the factory, because each QR model is given it anew, while m_carousel is a
// single timer made from one. A missing clipboard reads as an empty text, in which no link is
// found.
OnboardWelcomeViewModel::OnboardWelcomeViewModel(core::ProviderContainer &container, auth::AuthNavigation navigation,
                                                 auth::OneShotTimerFactory carouselTimers,
                                                 auth::OneShotTimerFactory qrTimers, ClipboardReader readClipboard,
                                                 QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_qrTimers(qrTimers ? std::move(qrTimers) : auth::qtOneShotTimers()),
      m_carousel(carouselTimers ? carouselTimers() : auth::qtOneShotTimers()()),
      m_readClipboard(readClipboard ? std::move(readClipboard) : ClipboardReader([] {
          const QClipboard *clipboard = QGuiApplication::clipboard();
          return clipboard ? clipboard->text() : QString();
      }))
{
    m_prefs = container.listen(ui::ostrelThemeProvider, [this](const core::AsyncValue<ui::OstrelPrefs> &prefs) {
        // While the preferences have no value, the default tone stands in.
        setTone(prefs.hasValue() ? prefs.value().tone : ui::OstrelPrefs().tone);
    });
    // Set directly rather than through setTone(), as there is no change to announce during
    // construction.
    m_tone = container.notifier(ui::ostrelThemeProvider)->prefsOrDefault().tone;
    m_desktopDefault = container.read(auth::desktopSignInDefaultProvider);
    setShowQr(m_desktopDefault);
    restartCarousel();
}

OnboardWelcomeViewModel::~OnboardWelcomeViewModel()
{
    // The timer's callback uses this object, so it must not fire once the object is gone.
    m_carousel->cancel();
}

void OnboardWelcomeViewModel::setTone(ui::OstrelTone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    emit toneChanged();
    emit textsChanged();
    // The form is announced as well because sendLabel() is in capitals for the bold tone.
    emit formChanged();
}

void OnboardWelcomeViewModel::setEmailText(const QString &text)
{
    if (text == m_emailText)
        return;
    m_emailText = text;
    emit formChanged();
}

void OnboardWelcomeViewModel::setEmailFocused(bool focused)
{
    if (focused == m_emailFocused)
        return;
    m_emailFocused = focused;
    emit formChanged();
    // Gaining the focus stops the carousel; losing it starts a new full interval.
    restartCarousel();
}

void OnboardWelcomeViewModel::selectSlide(int slide)
{
    // Other values are ignored, which keeps m_slide at 0 or 1 and lets restartCarousel() find the
    // other slide as 1 - m_slide.
    if (slide != 0 && slide != 1)
        return;
    if (slide != m_slide) {
        m_slide = slide;
        emit slideChanged();
    }
    // Also when the slide is unchanged, so that a chosen slide gets its full interval. The timer
    // fires once only, and this call is what makes the carousel go on.
    restartCarousel();
}

// Alternates every five seconds while the field has no focus, and also behind the QR panel.
void OnboardWelcomeViewModel::restartCarousel()
{
    // At most one change of slide is pending, however often this is called.
    m_carousel->cancel();
    if (m_emailFocused)
        return;
    m_carousel->start(kSlideInterval, [this] { selectSlide(1 - m_slide); });
}

QString OnboardWelcomeViewModel::sendLabel() const
{
    if (m_sending)
        return authText(QStringLiteral("auth.sending"));
    const QString label = authText(QStringLiteral("auth.emailMeMagicLink"));
    return m_tone == OstrelTone::Bold ? label.toUpper() : label;
}

QString OnboardWelcomeViewModel::errorText() const
{
    // The key is kept instead of the text, so the message follows the current language.
    return m_errorKey.isEmpty() ? QString() : authText(m_errorKey, m_errorArguments);
}

QString OnboardWelcomeViewModel::panel() const
{
    // The QR panel comes before the other two. m_sentTo survives behind it, so closing the panel
    // after a link was sent shows "sent" again.
    if (m_showQr)
        return QStringLiteral("qr");
    return m_sentTo ? QStringLiteral("sent") : QStringLiteral("form");
}

QStringList OnboardWelcomeViewModel::sentBodyParts() const
{
    if (!m_sentTo)
        return {};
    const QString body = authText(QStringLiteral("auth.magicLinkSent.body"), {{QStringLiteral("email"), *m_sentTo}});
    const QStringList pieces = body.split(*m_sentTo);
    if (pieces.size() == 2)
        return {pieces[0], *m_sentTo, pieces[1]};
    return {body};
}

QString OnboardWelcomeViewModel::sentBodyRich() const
{
    const QStringList parts = sentBodyParts();
    if (parts.size() != 3)
        return parts.isEmpty() ? QString() : parts[0].toHtmlEscaped();
    // The parts are escaped one by one, so that the font tags around the address stay markup.
    return parts[0].toHtmlEscaped() + QStringLiteral("<font face=\"JetBrainsMono\">") + parts[1].toHtmlEscaped()
           + QStringLiteral("</font>") + parts[2].toHtmlEscaped();
}

QVariantMap OnboardWelcomeViewModel::hero() const
{
    const QString base = QStringLiteral("onboarding.welcome.hero.") + ui::toneName(m_tone);
    // The technical deck has no tagline of its own; its line is a localised text.
    const QString subtitle = m_tone == OstrelTone::Technical ? authText(QStringLiteral("onboarding.welcome.tagline"))
                                                             : ui::OstrelCopy::forTone(m_tone).tagline;
    const QString line1 = authText(base + QStringLiteral(".line1"));
    const QString accent = authText(base + QStringLiteral(".accent"));
    return {{QStringLiteral("line1"), line1},
            {QStringLiteral("accent"), accent},
            {QStringLiteral("rich"), spans(line1, accent, m_tone == OstrelTone::Editorial)},
            {QStringLiteral("accentItalic"), m_tone == OstrelTone::Editorial},
            {QStringLiteral("weight"), m_tone == OstrelTone::Editorial ? 500 : 700},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("extraBottom"), m_tone == OstrelTone::Bold ? 4 : 0}};
}

QVariantMap OnboardWelcomeViewModel::trust() const
{
    const QString base = QStringLiteral("onboarding.welcome.trust.") + ui::toneName(m_tone);
    const QString part1 = authText(base + QStringLiteral(".part1"));
    const QString accent = authText(base + QStringLiteral(".accent"));
    // Only the editorial tone has a second part; for the others spans() gets an empty text and
    // adds nothing.
    const QString part2 = m_tone == OstrelTone::Editorial ? authText(base + QStringLiteral(".part2")) : QString();
    return {{QStringLiteral("part1"), part1},
            {QStringLiteral("accent"), accent},
            {QStringLiteral("part2"), part2},
            {QStringLiteral("rich"), spans(part1, accent, m_tone == OstrelTone::Editorial, part2)},
            {QStringLiteral("accentItalic"), m_tone == OstrelTone::Editorial},
            {QStringLiteral("weight"), m_tone == OstrelTone::Editorial ? 500 : 700},
            {QStringLiteral("extraBottom"), m_tone == OstrelTone::Bold ? 4 : 0}};
}

QVariantList OnboardWelcomeViewModel::pillars() const
{
    const QString n1 = QStringLiteral("onboarding.welcome.pillars.n1");
    const QString n2 = QStringLiteral("onboarding.welcome.pillars.n2");
    // The technical tone takes its titles and bodies from the "points" keys, the others from keys
    // that contain the tone's name. The numbers are shared.
    if (m_tone == OstrelTone::Technical) {
        return {pillar(n1, QStringLiteral("onboarding.welcome.points.p1.title"),
                       QStringLiteral("onboarding.welcome.points.p1.body")),
                pillar(n2, QStringLiteral("onboarding.welcome.points.p2.title"),
                       QStringLiteral("onboarding.welcome.points.p2.body"))};
    }
    const QString base = QStringLiteral("onboarding.welcome.pillars.") + ui::toneName(m_tone);
    return {pillar(n1, base + QStringLiteral(".p1.title"), base + QStringLiteral(".p1.body")),
            pillar(n2, base + QStringLiteral(".p2.title"), base + QStringLiteral(".p2.body"))};
}

QVariantMap OnboardWelcomeViewModel::texts() const
{
    // The slide labels follow the slide index, with pages counted from 1: slide 0 is page 1.
    return {{QStringLiteral("privacyInfra"), QStringLiteral("◉ ") + authText(QStringLiteral("onboarding.welcome.privacyInfra"))},
            {QStringLiteral("back"), authText(QStringLiteral("common.back"))},
            {QStringLiteral("slides"), QStringList{authText(QStringLiteral("onboarding.welcome.slide"), {{QStringLiteral("page"), 1}}),
                                                   authText(QStringLiteral("onboarding.welcome.slide"), {{QStringLiteral("page"), 2}})}},
            {QStringLiteral("emailLabel"), authText(QStringLiteral("auth.emailLabel"))},
            {QStringLiteral("emailPlaceholder"), authText(QStringLiteral("auth.emailPlaceholder"))},
            {QStringLiteral("usePhone"), authText(QStringLiteral("auth.desktopQr.title"))},
            {QStringLiteral("newHere"), authText(QStringLiteral("auth.newHere")).toUpper() + QLatin1Char(' ')},
            {QStringLiteral("createAccount"), authText(QStringLiteral("auth.createAccountLink")).toUpper()},
            {QStringLiteral("sentTitle"), authText(QStringLiteral("auth.magicLinkSent.title"))},
            {QStringLiteral("paste"), authText(QStringLiteral("auth.pasteLoginLink"))},
            {QStringLiteral("useDifferentEmail"), authText(QStringLiteral("auth.magicLinkSent.useDifferentEmail"))}};
}

void OnboardWelcomeViewModel::setError(QString key, QVariantMap arguments)
{
    m_errorKey = std::move(key);
    m_errorArguments = std::move(arguments);
    emit formChanged();
}

void OnboardWelcomeViewModel::sendMagicLink()
{
    // One request at a time: a second press while the first is under way does nothing.
    if (m_sending)
        return;
    const QString email = m_emailText.trimmed();
    // The only check made here: "ann" is refused, "ann@" goes to the client.
    if (!email.contains(QLatin1Char('@'))) {
        setError(QStringLiteral("auth.enterValidEmail"));
        return;
    }
    m_sending = true;
    m_errorKey.clear();
    m_errorArguments.clear();
    m_sentTo.reset();
    // Announced before the request starts, since requestLink() runs at once up to its first wait
    // and ends with a signal of its own.
    emit formChanged();
    requestLink(email);
}

QCoro::Task<> OnboardWelcomeViewModel::requestLink(QString email)
{
    // The screen may be closed during the wait. The pointer is then null, and no member may be
    // touched after the co_await before it is checked.
    QPointer<OnboardWelcomeViewModel> self(this);
    std::exception_ptr failure;
    try {
        // Inside the try block, so that a failure to get the client is shown like a failed
        // request.
        auto client = m_container.read(auth::magicLinkClientProvider);
        co_await client->requestLink(email);  // whatever it says, the link counts as sent
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;  // the screen is gone
    m_sending = false;
    if (failure) {
        const LinkRequestError error = linkRequestError(failure);
        m_errorKey = error.key;
        m_errorArguments = error.arguments;
    } else {
        // The address that was sent, not m_emailText, which may have been edited in the meantime.
        m_sentTo = email;
    }
    emit formChanged();
}

void OnboardWelcomeViewModel::pasteLoginLink()
{
    if (m_sending)
        return;
    // Trimmed because extractMagicToken() parses strictly, and a copied link may bring spaces or a
    // line break with it.
    const std::optional<QString> token = extractMagicToken(m_readClipboard().trimmed());
    if (!token) {
        setError(QStringLiteral("auth.errors.noLoginLinkInClipboard"));
        return;
    }
    // The navigation functions may be empty, and calling an empty std::function throws. The token
    // "a&b" leads to "/login/verify?token=a%26b".
    if (m_navigation.go)
        m_navigation.go(verifyLocationFor(*token));
}

void OnboardWelcomeViewModel::useDifferentEmail()
{
    // m_emailText is left as it is, so the form comes back with the earlier address ready to edit.
    m_sentTo.reset();
    m_errorKey.clear();
    m_errorArguments.clear();
    emit formChanged();
}

void OnboardWelcomeViewModel::usePhone()
{
    // Cleared here so that the old message does not return with the form when the QR panel closes.
    m_errorKey.clear();
    m_errorArguments.clear();
    setShowQr(true);
}

void OnboardWelcomeViewModel::setShowQr(bool show)
{
    // Nothing to do only when the flag and the model agree: shown with a model, or hidden without
    // one.
    if (show == m_showQr && (m_qr != nullptr) == show)
        return;
    m_showQr = show;
    if (show) {
        // A new model for each showing. As a child of this object it is also deleted with it when
        // the panel is still open.
        m_qr = new auth::DesktopQrSignInModel(m_container, m_qrTimers, {}, this);
        connect(m_qr, &auth::DesktopQrSignInModel::useEmailRequested, this, [this] { setShowQr(false); });
    } else if (m_qr) {
        // The panel is gone: its polling ends with it.
        m_qr->stop();
        // Not deleted at once: this can run inside the model's own useEmailRequested signal, and
        // the sender must outlive its emission. stop() comes first because the deletion waits for
        // the event loop.
        m_qr->deleteLater();
        m_qr = nullptr;
    }
    emit formChanged();
}

void OnboardWelcomeViewModel::createAccount()
{
    if (!m_sending)
        emit focusEmailRequested();
}

void OnboardWelcomeViewModel::back()
{
    // When canGoBack is not set or says no, the home route is opened instead, so the screen can be
    // left without a history.
    if (m_navigation.canGoBack && m_navigation.canGoBack()) {
        if (m_navigation.goBack)
            m_navigation.goBack();
        return;
    }
    if (m_navigation.go)
        m_navigation.go(QStringLiteral("/home"));
}

void OnboardWelcomeViewModel::escapePressed()
{
    // Escape leaves the screen only where the QR panel is the default; elsewhere the key does
    // nothing.
    if (m_desktopDefault)
        back();
}

}  // namespace ostrel::onboarding
