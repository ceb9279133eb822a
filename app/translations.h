#pragma once

class QCoreApplication;

// Installs Qt's own Chinese translations, so that the standard buttons and dialogs read 确定,
// 取消, 是, 否. Answers false when they cannot be found (the buttons then stay in English).
bool installQtTranslations(QCoreApplication& application);
