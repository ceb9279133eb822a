#include "commandline.h"

#include "graphformats.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int BadUsage = 2;

QString usageLine(const QString& program) {
    return QStringLiteral("用法：%1 [选项] [文件…]").arg(program);
}

QString helpText(const QString& program, const QCommandLineParser& parser) {
    // The parser's own text starts with its usage line, in English; ours takes its place.
    QString text = parser.helpText();
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    text = usageLine(program) + (firstBreak < 0 ? QString() : text.mid(firstBreak));
    text.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\n选项：\n"));
    text.replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\n参数：\n"));
    return text;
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
    parser.addPositionalArgument(
        QStringLiteral("文件"),
        QStringLiteral("要导入的图文件（%1），每个导入为一个新项目，最后一个打开。")
            .arg(importFormatNames()),
        QStringLiteral("[文件…]"));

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
        result.output = helpText(program, parser);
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
