/*
 * Turns a store's name into its parts and back into text for display. A name without a server
 * prefix is a file, kept as typed. A password is refused in parse() and has no field, so shown()
 * cannot reveal one.
 */
#include "storename.h"

#include "storeerror.h"

#include <QUrl>
#include <QUrlQuery>

QString StoreName::shown() const {
    if (!server)
        return file;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    if (!host.startsWith(QLatin1Char('/')))
        text += host;
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    text += QLatin1Char('/') + database;
    if (host.startsWith(QLatin1Char('/')))
        text += QStringLiteral("?host=") + host;
    return text;
}

StoreName StoreName::parse(const QString& text) {
    StoreName name;
    const bool server = text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
                        text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    if (!server) {
        name.file = text;
        return name;
    }
    name.server = true;
    const QUrl url(text, QUrl::StrictMode);
    // The text may still hold a password here, so the message does not quote it.
    if (!url.isValid())
        throw StoreError(QStringLiteral("数据库地址的写法不对，应为 "
                                        "postgresql://用户名@主机:端口/数据库名。"));
    if (!url.password().isEmpty())
        throw StoreError(QStringLiteral("数据库地址中不能写密码。请把密码放在环境变量 PGPASSWORD "
                                        "或文件 ~/.pgpass 中。"));
    name.user = url.userName();
    name.host = url.host();
    name.port = url.port(-1);
    // Drops the leading slash: /plan gives plan, and a missing path gives an empty name, refused
    // below.
    name.database = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        name.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (name.database.isEmpty() || name.database.contains(QLatin1Char('/')))
        throw StoreError(QStringLiteral("数据库地址“%1”没有写数据库名，应为 "
                                        "postgresql://用户名@主机:端口/数据库名。")
                             .arg(name.shown()));
    return name;
}
