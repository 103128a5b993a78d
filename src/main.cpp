/*
 * Entry point: calls run_app, then returns zero if it returns.
 */
#include "app.hpp"

int main() {
    mentorvale::run_app();
}
