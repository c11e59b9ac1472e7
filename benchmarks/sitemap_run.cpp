// The sitemap run as a program of its own, for the benchmark of its memory:
// sitemap_run ROOT BASE-URL DATES-FILE writes ROOT's sitemap with dates, as
// of 2024-05-01, and exits 0, or 2 with the failure on standard error.
#include "compose/sitemap/sitemaprun.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: sitemap_run ROOT BASE-URL DATES-FILE\n";
        return 2;
    }
    try {
        SitemapRequest request;
        request.Root = argv[1];
        request.BaseUrl = argv[2];
        request.Dates = argv[3];
        request.Today = "2024-05-01";
        const SitemapOutcome outcome = RunSitemap(request);
        return outcome.Unreadable > 0 ? 2 : 0;
    } catch (const std::exception& error) {
        std::cerr << "sitemap_run: " << error.what() << '\n';
        return 2;
    }
}
