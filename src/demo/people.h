#pragma once
// Realistic Mexican people, companies and places for the demonstration company, with tax
// identifiers (RFC) and population-registry keys (CURP) built by the public rules, check digits
// included. Everything is drawn from one seeded generator so that a seed always gives the same
// company.
#include "base/clock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// A small generator with the same sequence on every platform (std distributions differ).
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    int between(int low, int high); // inclusive
    bool chance(int percent);
    template <typename T> const T& pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
    }

private:
    std::uint64_t m_state;
};

struct Place
{
    std::string city;
    std::string state;     // abbreviation as written in addresses
    std::string curpState; // two-letter state code of the CURP
    std::string zipPrefix; // first two digits of the postal codes
    std::string areaCode;
    std::string zone; // sales zone of the customers there
};

struct Person
{
    std::string firstName;
    std::string surname1;
    std::string surname2;
    bool male = true;
    base::Date birth;
    const Place* birthPlace = nullptr;
};

const std::vector<Place>& places();
Person randomPerson(Random& rnd);
std::string fullName(const Person& p);
// Name of a business: `trades` are the kinds of business to choose from.
std::string companyName(Random& rnd, const std::vector<std::string>& trades);
std::string customerTrade(Random& rnd);

// RFC of a person (13 characters) and of a company (12 characters); CURP (18 characters).
std::string personRfc(const Person& p, Random& rnd);
std::string companyRfc(const std::string& name, base::Date founded, Random& rnd);
std::string curp(const Person& p, Random& rnd);
// The check characters of the public algorithms, for the identifier without its last character.
char rfcCheckDigit(const std::string& rfcWithoutCheck);
char curpCheckDigit(const std::string& curpWithoutCheck);

std::string streetAddress(Random& rnd);
std::string neighbourhood(Random& rnd);
std::string postalCode(const Place& place, Random& rnd);
std::string phone(const Place& place, Random& rnd);
// "juan.perez@..." style address from free text: accents dropped, lower case.
std::string emailAddress(const std::string& local, const std::string& domainWord);
// Upper-case ASCII letters of a name: accents dropped, Ñ becomes X.
std::string plainUpper(const std::string& utf8);

} // namespace demo
