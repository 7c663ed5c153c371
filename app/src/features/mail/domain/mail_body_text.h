#pragma once

#include <QString>

namespace ostrel::mail {

// The plain text of a message's HTML body, for display as plain text only. In order: script
// and style blocks dropped (each from its opening tag to the first closing tag after it), <br>
// as one line break, </p> as two, every other tag dropped, the entities &nbsp; &amp; &lt;
// &gt; &quot; &#39; decoded in one pass (so "&amp;lt;" reads "&lt;"; others stay as they
// are), runs of three or more line breaks cut to two, blanks trimmed at both ends. Tag names
// match in any ASCII case. Linear in the length of the body: every scan only moves forward.
QString mailBodyText(const QString &html);

}  // namespace ostrel::mail
