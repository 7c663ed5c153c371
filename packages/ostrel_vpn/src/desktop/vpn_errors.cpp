#include "vpn_errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ostrel::vpn {

VpnServiceException::VpnServiceException(QString code, QString message, bool fromService)
    : code_(std::move(code))
    , message_(std::move(message))
    , fromService_(fromService)
    , what_(toString().toStdString())
{
}

VpnServiceException VpnServiceException::noServiceReached(QString code, QString message)
{
    VpnServiceException e(std::move(code), std::move(message));
    e.noService_ = true;
    return e;
}

QString VpnServiceException::toString() const
{
    return QStringLiteral("VpnServiceException(") + code_ + QStringLiteral("): ") + message_;
}

StateError::StateError(const QString &message) : std::runtime_error(message.toStdString()) {}

FormatError::FormatError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {
QString shortTypeName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    const int template_ = name.indexOf(QLatin1Char('<'));
    const int cut = name.lastIndexOf(QStringLiteral("::"), template_ < 0 ? -1 : template_);
    return cut < 0 ? name : name.mid(cut + 2);
}
}  // namespace

QString exceptionTypeName(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return shortTypeName(typeid(e));
    } catch (...) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        return type ? shortTypeName(*type) : QStringLiteral("unknown");
    }
}

QString exceptionText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VpnServiceException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return exceptionTypeName(std::current_exception());
    }
}

}  // namespace ostrel::vpn
