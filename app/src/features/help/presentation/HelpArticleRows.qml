import QtQuick

// One HelpCard of article rows (maps of slug, title, subtitle); a tap opens the article.
HelpCard {
    id: card

    property var articles: []
    signal opened(string slug)

    Repeater {
        model: card.articles

        delegate: HelpRow {
            required property var modelData
            required property int index

            objectName: "help-article-" + modelData.slug
            title: modelData.title
            subtitle: modelData.subtitle
            last: index === card.articles.length - 1
            onTapped: card.opened(modelData.slug)
        }
    }
}
