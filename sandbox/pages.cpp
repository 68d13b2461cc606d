/*
 * Joins the pages from fixed text and the two ids. Page gives the shared frame; the success page
 * spells out its own, because it is sent in two parts. The ids go into the markup as they are,
 * which relies on ParseOptions having admitted decimal digits only.
 */
#include "pages.h"

namespace vkprobe::sandbox {

namespace {

// `head` and `body` must be empty or end in a line feed, as the closing tags follow directly.
std::string Page(const std::string& title, const std::string& head, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
         "</title>\n" + head + "</head>\n<body>\n" + body + "</body>\n</html>\n";
}

}  // namespace

std::string LoginPage(const std::string& app_id, bool wrong_credentials) {
  const std::string error =
      wrong_credentials ? "<p id=\"error\">Неверный логин или пароль.</p>\n" : "";
  return Page("Вход", "",
              "<h1>Вход ВКонтакте</h1>\n" + error +
                  "<form id=\"login\" method=\"post\" action=\"/login.php\">\n"
                  "<input type=\"hidden\" name=\"app\" value=\"" +
                  app_id +
                  "\">\n"
                  "<p><label>Телефон или e-mail<br><input id=\"email\" name=\"email\" "
                  "type=\"text\"></label></p>\n"
                  "<p><label>Пароль<br><input id=\"pass\" name=\"pass\" "
                  "type=\"password\"></label></p>\n"
                  "<p><button type=\"submit\">Войти</button></p>\n"
                  "</form>\n");
}

std::string WrongAppPage() {
  return Page("Ошибка", "", "<p>Неверный идентификатор приложения.</p>\n");
}

// Leaves the body element open; SuccessPageEnd closes it.
std::string SuccessPageHead() {
  return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>Вход выполнен</title>\n</head>\n<body>\n";
}

std::string SuccessPageEnd() { return "<p>Login success</p>\n</body>\n</html>\n"; }

// User id 42 gives "var vk = {id: 42, lang: 0};".
std::string HomePage(const std::string& user_id) {
  return Page("Моя страница", "<script>var vk = {id: " + user_id + ", lang: 0};</script>\n",
              "<p>Добро пожаловать!</p>\n");
}

std::string SignedOutHomePage() {
  return Page("ВКонтакте", "", "<p>Войдите, чтобы продолжить.</p>\n");
}

}  // namespace vkprobe::sandbox
