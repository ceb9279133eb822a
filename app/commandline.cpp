#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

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
                                   QStringLiteral("打开另一个数据库文件，而不是工作文件夹中的 %1。")
                                       .arg(QStringLiteral("lumbrel.mdb")),
                                   QStringLiteral("文件"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(store);
    parser.addPositionalArgument(QStringLiteral("文件"),
                                 QStringLiteral("要导入的图文件（GraphML、CSV、GeoJSON），"
                                                "每个导入为一个新项目，最后一个打开。"),
                                 QStringLiteral("[文件…]"));

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.exitNow = true;
        result.exitCode = BadUsage;
        const QStringList unknown = parser.unknownOptionNames();
        QString reason;
        if (!unknown.isEmpty())
            reason = QStringLiteral("不认识的选项“%1”。")
                         .arg(unknown.first().size() == 1 ? QStringLiteral("-") + unknown.first()
                                                          : QStringLiteral("--") + unknown.first());
        else
            reason = QStringLiteral("选项 --store 后面要写数据库文件的名称。");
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
