/*
 * Runs one GET through libcurl and hands the body to the caller's sink chunk by chunk. httpGet
 * sets up a new handle for each call, runs the transfer to its end and turns the result code into
 * an Outcome. Meanwhile libcurl calls writeChunk, which can stop the transfer.
 */
#include <curl/curl.h>

#include "core/app_identity.h"
#include "host/update/http_get.h"

namespace orivex::update {

namespace {

std::size_t writeChunk(char* data, std::size_t size, std::size_t count, void* user) {
  std::size_t bytes = size * count;
  return static_cast<DownloadSink*>(user)->take(data, bytes) ? bytes : 0;  // 0 aborts the transfer
}

}  // namespace

Outcome httpGet(const std::string& url, std::string_view protocol, DownloadSink& sink) {
  // A function static, so the global setup runs once and later calls reuse its result.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return Outcome::failure("The network library could not start");
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return Outcome::failure("The network library could not start");
  const std::string protocols(protocol);
  const std::string userAgent = std::string(identity::kProductName) + "/" + std::string(identity::kVersion);
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols.c_str());
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Without this, the page sent with a status of 400 or more would reach the sink as the download.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeChunk);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (code == CURLE_OK) return success();
  // A writer that refuses a chunk ends with the same code, so overLimit tells the two cases apart.
  if (code == CURLE_WRITE_ERROR && sink.overLimit) {
    return Outcome::failure("The download from " + url + " is larger than allowed");
  }
  std::string reason = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
  return Outcome::failure("Could not download " + url + ": " + reason);
}

}  // namespace orivex::update
