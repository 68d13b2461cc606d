// The service's web pages, in Russian and UTF-8: the login form, the success page that
// the capture looks for, and the home page that carries the user id.
#pragma once

#include <string>

namespace vkprobe::sandbox {

// The form posts e-mail ("email") and password ("pass") back to /login.php with the app id.
std::string LoginPage(const std::string& app_id, bool wrong_credentials);
std::string WrongAppPage();

// Split in two so that the server can hold the end back; the marker is in the end.
std::string SuccessPageHead();
std::string SuccessPageEnd();

// With a user id the page carries it as "id: <digits>," inside a script.
std::string HomePage(const std::string& user_id);
std::string SignedOutHomePage();

}  // namespace vkprobe::sandbox
