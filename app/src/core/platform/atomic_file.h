#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrel::platform {

// Replaces the file at `path` with `data` so that a crash leaves either the old or the new
// content: writes a sibling "<path>.tmp" (created afresh with `mode`, before the umask),
// flushes it to disk and renames it over the target. Creates the parent directory when
// missing. Returns the reason on failure, after removing the partial ".tmp"; the target is
// then untouched.
[[nodiscard]] std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &data,
                                                         unsigned mode = 0644);

// For a path the user chose: the same all-or-nothing replacement, through a temporary file
// under a fresh unique name beside it, so that no file of the user's (a "<path>.tmp" of their
// own, say) is ever removed or overwritten. Returns the reason on failure; the target is then
// untouched and the temporary file gone.
[[nodiscard]] std::optional<QString> writeUserFileAtomically(const QString &path, const QByteArray &data);

// A file written by writeNewUserFile: its path, else why not (`denied`: the folder refuses us).
struct NewUserFile {
    QString path;
    QString error;
    bool denied = false;
};

// For a file the app adds to a folder of the user's (a saved picture): writes `data` under the
// first free name of "<stem><extension>", "<stem> (2)<extension>", ..., complete or not at all.
// No file is ever replaced, not even one that appears meanwhile, and no ".tmp" of the user's
// is touched.
[[nodiscard]] NewUserFile writeNewUserFile(const QString &folder, const QString &stem, const QString &extension,
                                           const QByteArray &data);

// Moves a file that cannot be used out of the way, under the first free name of
// "<path>.corrupt", "<path>.corrupt-2", ..., so that no file kept aside before is replaced.
// Returns the new path, or nothing with errno set.
[[nodiscard]] std::optional<QString> moveAside(const QString &path);

}  // namespace ostrel::platform
