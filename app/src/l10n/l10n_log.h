#pragma once

#include <QLoggingCategory>

// Debug lines of the text runtime (ignored overrides); off unless enabled by logging rules.
Q_DECLARE_LOGGING_CATEGORY(lcTexts)
