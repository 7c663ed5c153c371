#include "core/router/page_stack_model.h"

namespace ostrel::core {

void PageStackModel::setPages(const QList<Page> &pages)
{
    // Stacks change at the top: keep the common bottom, refresh its rows, replace the rest.
    qsizetype kept = 0;
    while (kept < m_pages.size() && kept < pages.size() && m_pages[kept].key == pages[kept].key)
        ++kept;
    const qsizetype before = m_pages.size();
    for (qsizetype row = 0; row < kept; ++row) {
        if (m_pages[row] != pages[row]) {
            m_pages[row] = pages[row];
            emit dataChanged(index(int(row)), index(int(row)));
        }
    }
    if (kept < m_pages.size()) {
        beginRemoveRows({}, int(kept), int(m_pages.size() - 1));
        m_pages.resize(kept);
        endRemoveRows();
    }
    if (kept < pages.size()) {
        beginInsertRows({}, int(kept), int(pages.size() - 1));
        m_pages.append(pages.mid(kept));
        endInsertRows();
    }
    if (m_pages.size() != before)
        emit countChanged();
}

QVariantMap PageStackModel::get(int row) const
{
    return row >= 0 && row < count() ? m_pages[row].toVariantMap() : QVariantMap();
}

int PageStackModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PageStackModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Page &page = m_pages[index.row()];
    switch (role) {
    case KeyRole: return page.key;
    case NameRole: return page.name;
    case ComponentRole: return page.component;
    case LocationRole: return page.location;
    case UriRole: return page.uri;
    case PathParamsRole: return page.pathParams;
    case QueryParamsRole: return page.queryParams;
    case ArgumentsRole: return page.arguments;
    case ExtraRole: return page.extra;
    case ErrorRole: return page.error;
    case ShellRole: return page.shell;
    default: return {};
    }
}

QHash<int, QByteArray> PageStackModel::roleNames() const
{
    return {
        {KeyRole, "key"},
        {NameRole, "name"},
        {ComponentRole, "component"},
        {LocationRole, "location"},
        {UriRole, "uri"},
        {PathParamsRole, "pathParams"},
        {QueryParamsRole, "queryParams"},
        {ArgumentsRole, "arguments"},
        {ExtraRole, "extra"},
        {ErrorRole, "error"},
        {ShellRole, "shell"},
    };
}

}  // namespace ostrel::core
