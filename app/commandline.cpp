#include "commandline.h"

#include "graphformats.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace {

constexpr int BadUsage = 2;

QString usageLine(const QString& program) {
    return QStringLiteral("用法：%1 [选项] [文件…]").arg(program);
}

// How many columns of a terminal `c` takes: two for the wide characters of East Asian scripts
// (ideographs, kana, hangul, full-width forms and punctuation), one for the rest.
int columnsOf(char32_t c) {
    const auto within = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    return within(0x1100, 0x115F) || within(0x2E80, 0x303E) || within(0x3041, 0x33FF) ||
                   within(0x3400, 0x4DBF) || within(0x4E00, 0x9FFF) || within(0xA000, 0xA4CF) ||
                   within(0xAC00, 0xD7A3) || within(0xF900, 0xFAFF) || within(0xFE30, 0xFE4F) ||
                   within(0xFF00, 0xFF60) || within(0xFFE0, 0xFFE6) || within(0x20000, 0x3FFFD)
               ? 2
               : 1;
}

int columnsOf(const QString& text) {
    int columns = 0;
    for (const char32_t c : text.toUcs4())
        columns += columnsOf(c);
    return columns;
}

// `text` cut into lines of at most `width` columns: at spaces, or between wide characters where
// no word of Latin letters runs (a web address with Chinese parts in it stays whole); punctuation
// and brackets stay with what they enclose.
QStringList wrapped(const QString& text, int width) {
    static const QString closing = QStringLiteral("，。、；：？！）」』”’》");
    static const QString opening = QStringLiteral("（「『“‘《");
    static const QString wideStops = QStringLiteral("，。、；？！（）「」『』“”‘’《》");
    QStringList pieces; // each stays on one line; a space before it is dropped at a line's start
    bool inWord = false;
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (c == U' ' || wideStops.contains(one))
            inWord = false;
        const bool wide = columnsOf(c) == 2;
        const bool glued =
            !pieces.isEmpty() && c != U' ' &&
            (inWord || closing.contains(one) || opening.contains(pieces.last().back()) ||
             pieces.last().trimmed().isEmpty() ||
             (!wide && !pieces.last().endsWith(QLatin1Char(' ')) &&
              columnsOf(pieces.last().toUcs4().back()) == 1));
        if (glued)
            pieces.last() += one;
        else
            pieces << one;
        if (c < 0x80 && QChar(c).isLetterOrNumber())
            inWord = true;
    }
    QStringList lines{QString()};
    for (const QString& piece : pieces) {
        if (!lines.last().isEmpty() && columnsOf(lines.last() + piece) > width)
            lines << QString();
        lines.last() += lines.last().isEmpty() ? piece.trimmed() : piece;
    }
    return lines;
}

// One entry of the help: what to type, then from `column` on what it does, wrapped at the
// terminal's 80 columns, its further lines starting at that column too.
QString entry(const QString& names, const QString& description, int column) {
    constexpr int LineWidth = 80;
    const QStringList lines = wrapped(description, std::max(20, LineWidth - column));
    QString text = QStringLiteral("  ") + names +
                   QString(std::max(1, column - 2 - columnsOf(names)), QLatin1Char(' ')) +
                   lines.first() + QLatin1Char('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        text += QString(column, QLatin1Char(' ')) + lines.at(i) + QLatin1Char('\n');
    return text;
}

QString optionNames(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QStringLiteral(" <%1>").arg(option.valueName());
    return text;
}

// The parser's own help aligns by characters, which a terminal shows wider for Chinese ones; this
// one aligns by the columns they take, the options' and the argument's descriptions all at one.
QString helpText(const QString& program, const QString& description,
                 const QList<QCommandLineOption>& options, const QString& argument,
                 const QString& argumentDescription) {
    int column = 2 + columnsOf(argument) + 2;
    for (const QCommandLineOption& option : options)
        column = std::max(column, 2 + columnsOf(optionNames(option)) + 2);
    QString text =
        usageLine(program) + QLatin1Char('\n') + description + QStringLiteral("\n\n选项：\n");
    for (const QCommandLineOption& option : options)
        text += entry(optionNames(option), option.description(), column);
    return text + QStringLiteral("\n参数：\n") + entry(argument, argumentDescription, column);
}

// The options that Qt's application object reads itself (-platform offscreen, -style fusion, ...):
// accepted here and left to it, not shown in the help.
void addToolkitOptions(QCommandLineParser& parser) {
    const char* const withValue[] = {
        "platform",    "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
        "qwindowicon", "qwindowtitle",       "style",         "stylesheet", "session",
        "display",     "geometry",           "qmljsdebugger"};
    const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// An unknown option as it was typed, with its one or two dashes.
QString typedOption(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments) {
        const QString option = argument.section(QLatin1Char('='), 0, 0);
        if (option == QLatin1Char('-') + name || option == QStringLiteral("--") + name)
            return option;
    }
    return QStringLiteral("--") + name;
}

// The option named in the parser's own (English) words for a missing value.
QString optionMissingValue(const QString& errorText) {
    static const QRegularExpression quoted(QStringLiteral("'([^']+)'"));
    const QRegularExpressionMatch match = quoted.match(errorText);
    return match.hasMatch() ? match.captured(1) : errorText;
}

} // namespace

QString programVersion() {
    return QStringLiteral(LUMBREL_VERSION);
}

CommandLine parseCommandLine(const QStringList& arguments) {
    const QString program =
        arguments.isEmpty() ? QStringLiteral("lumbrel") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("拓扑图最短路径求解：画出质点和边，求两点之间的最短路。"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示这些说明后退出。"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("显示版本后退出。"));
    const QCommandLineOption store(QStringLiteral("store"),
                                   QStringLiteral("打开另一个数据库文件，或 PostgreSQL 数据库"
                                                  "（postgresql://用户@主机:端口/数据库名，"
                                                  "密码取自 PGPASSWORD 或 ~/.pgpass），"
                                                  "而不是工作文件夹中的 %1。")
                                       .arg(QStringLiteral("lumbrel.mdb")),
                                   QStringLiteral("数据库"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(store);
    addToolkitOptions(parser);
    // "-platform" is one option, as Qt spells its own, not the letters p, l, a, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QString argument = QStringLiteral("文件");
    const QString argumentDescription =
        QStringLiteral("要导入的图文件（%1），每个导入为一个新项目，最后一个打开。")
            .arg(importFormatNames());
    parser.addPositionalArgument(argument, argumentDescription, QStringLiteral("[文件…]"));

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.exitNow = true;
        result.exitCode = BadUsage;
        const QStringList unknown = parser.unknownOptionNames();
        const QString reason =
            !unknown.isEmpty()
                ? QStringLiteral("不认识的选项“%1”。").arg(typedOption(arguments, unknown.first()))
                : QStringLiteral("选项“%1”后面要写它的值%2。")
                      .arg(optionMissingValue(parser.errorText()),
                           parser.errorText().contains(QLatin1String("store"))
                               ? QStringLiteral("（数据库文件的名称）")
                               : QString());
        result.error = QStringLiteral("%1：%2\n%3\n用“%1 --help”查看所有选项。\n")
                           .arg(program, reason, usageLine(program));
        return result;
    }
    if (parser.isSet(help)) {
        result.exitNow = true;
        result.output = helpText(program, parser.applicationDescription(), {help, version, store},
                                 argument, argumentDescription);
        return result;
    }
    if (parser.isSet(version)) {
        result.exitNow = true;
        result.output = QStringLiteral("lumbrel %1\n").arg(programVersion());
        return result;
    }
    result.store = parser.value(store);
    result.files = parser.positionalArguments();
    return result;
}
