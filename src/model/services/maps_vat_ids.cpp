/*
 * Holds the code tables for VAT numbers and Peppol addressing: country prefixes, VAT categories,
 * and the scheme numbers that say what kind of identifier an address carries. The first two lists
 * are put through translated at each call and returned by value, while the two scheme tables are
 * built once, stay in one language and are handed out by reference. countrySchemeID leads from a
 * country to a scheme number, and peppolSchemeID gives the name that belongs to a scheme number.
 */
#include "model/services/maps.h"

#include "base/services/translation_service.h"
#include "model/services/maps_entries.h"

// Value lists of Maps: VAT and Peppol identifiers.

namespace neska {

namespace {
using maps_detail::translated;
}  // namespace

// The keys are the prefixes of VAT numbers, not ISO country codes: Greece is "EL" where ISO has
// "GR", and "XI" is the prefix used for Northern Ireland. Code that compares these keys with the
// country of a postal address has to map those two first. The same holds for a lookup in
// countrySchemeID, which knows these countries as "GR" and "UK". The entries are sorted by key, so
// the labels are not in alphabetical order: Germany stands before Denmark because "DE" comes
// before "DK".
Maps::CodeLabels Maps::countriesUE() {
    return translated({
        {"AT", "2591^Austria"},
        {"BE", "2592^Belgium"},
        {"BG", "2593^Bulgaria"},
        {"CY", "2594^Cyprus"},
        {"CZ", "2595^Czech Republic"},
        {"DE", "2596^Germany"},
        {"DK", "2597^Denmark"},
        {"EE", "2598^Estonia"},
        {"EL", "2599^Greece"},
        {"ES", "2600^Spain"},
        {"FI", "2601^Finland"},
        {"FR", "2602^France"},
        {"HR", "2603^Croatia"},
        {"HU", "2604^Hungary"},
        {"IE", "2605^Ireland"},
        {"IT", "2606^Italy"},
        {"LT", "2607^Lithuania"},
        {"LU", "2608^Luxembourg"},
        {"LV", "2609^Latvia"},
        {"MT", "2610^Malta"},
        {"NL", "2611^Netherlands"},
        {"PL", "2612^Poland"},
        {"PT", "2613^Portugal"},
        {"RO", "2614^Romania"},
        {"SE", "2615^Sweden"},
        {"SI", "2616^Slovenia"},
        {"SK", "2617^Slovakia"},
        {"XI", "2618^United Kingdom"},
    });
}

// The keys are VAT category codes of an electronic invoice, not identifiers of a company and not
// countries: "AE" is reverse charge here, not the United Arab Emirates. Several categories lead to
// no VAT on the invoice, such as "Z", "E", "G" and "K", but they state different legal grounds, so
// they can't be merged or swapped for one another. The codes are case-sensitive text and have to
// stay as they are; only the part after "^" is wording.
Maps::CodeLabels Maps::peppolVatID() {
    return translated({
        {"AE", "2737^Vat Reverse Charge"},
        {"E", "2738^Exempt from Tax"},
        {"S", "2739^Standard rate"},
        {"Z", "2740^Zero rate goods"},
        {"G", "2741^Free export item, VAT not charged"},
        {"O", "2742^Services outside scope of tax"},
        {"K", "2743^VAT exempt for EEA intra-community supply of goods and services"},
        {"L", "2744^Canary Islands general indirect tax"},
        {"M", "2745^Tax for production, services and importation in Ceuta and Melilla"},
        {"B", "2746^Transferred (VAT), In Italy"},
    });
}

// Gives the scheme under which a company of that country is addressed by default. For example "NL"
// gives "9944", the scheme that peppolSchemeID names as the Dutch VAT number, while "BE" gives
// "0208" and not the Belgian VAT scheme "9925". The scheme numbers are text because a leading zero
// counts: as an integer "0208" would turn into 208. Not every country of countriesUE has an entry;
// "AT", "DK", "ES", "FI", "HU" and "IT" are absent, so a caller has to handle a key that isn't
// found. "DE:CBE" is a second German key with a scheme of its own, so a key is not always two
// letters long.
const Maps::CodeLabels& Maps::countrySchemeID() {
    // The United Kingdom and Greece keep the keys "UK" and "GR"; Belgian companies are addressed
    // by their enterprise number. Readers turning a scheme back into a country take the first
    // key with that value, so the order matters.
    static const CodeLabels map = {
        {"AD", "9922"}, {"AL", "9923"}, {"BA", "9924"}, {"BE", "0208"}, {"BG", "9926"},
        {"CH", "9927"}, {"CY", "9928"}, {"CZ", "9929"}, {"DE", "9930"}, {"EE", "9931"},
        {"UK", "9932"}, {"GR", "9933"}, {"HR", "9934"}, {"IE", "9935"}, {"LI", "9936"},
        {"LT", "9937"}, {"LU", "9938"}, {"LV", "9939"}, {"MC", "9940"}, {"ME", "9941"},
        {"MK", "9942"}, {"MT", "9943"}, {"NL", "9944"}, {"PL", "9945"}, {"PT", "9946"},
        {"RO", "9947"}, {"RS", "9948"}, {"SI", "9949"}, {"SK", "9950"}, {"SM", "9951"},
        {"TR", "9952"}, {"VA", "9953"}, {"SE", "9955"}, {"FR", "9957"}, {"DE:CBE", "9958"},
    };
    // The table is a function-local static, built at the first call and kept until the program
    // ends, so the reference stays valid for callers and no copy is made.
    return map;
}

// The names are shown as they stand and don't pass through translated, unlike the labels of
// peppolVatID. Letters outside ASCII are written as UTF-8 bytes in hex escapes, so the text
// doesn't depend on the encoding of the source file: "\xC3\xA9" is one é. A hex escape takes in
// all hex digits that follow it, so when such a letter comes before a digit or a letter from a to
// f, the literal has to be split in two at that point.
const Maps::CodeLabels& Maps::peppolSchemeID() {
    // Names as the Peppol address-scheme code list gives them. A GLN typed without a scheme is
    // sent under "0209", hence the empty key first.
    static const CodeLabels map = {
        {"", "GLN (GS1)"},
        {"0002", "System Information et Repertoire des Entreprise et des Etablissements: SIRENE"},
        {"0007", "Organisationsnummer"},
        {"0009", "SIRET-CODE"},
        {"0037", "LY-tunnus"},
        {"0060", "Data Universal Numbering System (D-U-N-S Number)"},
        {"0088", "EAN Location Code"},
        {"0096", "DANISH CHAMBER OF COMMERCE Scheme (EDIRA compliant)"},
        {"0097", "FTI - Ediforum Italia, (EDIRA compliant)"},
        {"0106", "Vereniging van Kamers van Koophandel en Fabrieken in Nederland (Association of Chambers of "
                 "Commerce and Industry in the Netherlands), Scheme (EDIRA compliant)"},
        {"0130", "Directorates of the European Commission"},
        {"0135", "SIA Object Identifiers"},
        {"0142", "SECETI Object Identifiers"},
        {"0147", "Standard Company Code"},
        {"0151", "Australian Business Number (ABN) Scheme"},
        {"0154", "Identification number of economic subjects: (ICO)"},
        {"0158", "Identification number of economic subject (ICO) Act on State Statistics of 29 November 2001, \xC2\xA7 27"},
        {"0170", "Teikoku Company Code"},
        {"0177", "Odette International Limited"},
        {"0183", "Num\xC3\xA9ro d'identification suisse des enterprises (IDE), Swiss Unique Business Identification "
                 "Number (UIDB)"},
        {"0184", "DIGSTORG"},
        {"0188", "Corporate Number of The Social Security and Tax Number System"},
        {"0190", "Dutch Originator's Identification Number"},
        {"0191", "Centre of Registers and Information Systems of the Ministry of Justice"},
        {"0192", "Enhetsregisteret ved Bronnoysundregisterne"},
        {"0193", "UBL.BE party identifier"},
        {"0194", "KOIOS Open Technical Dictionary"},
        {"0195", "Singapore UEN identifier"},
        {"0196", "Kennitala - Iceland legal id for individuals and legal entities"},
        {"0198", "ERSTORG"},
        {"0199", "Global legal entity identifier (GLEIF)"},
        {"0200", "Legal entity code (Lithuania)"},
        {"0201", "Codice Univoco Unit\xC3\xA0 Organizzativa iPA"},
        {"0202", "Indirizzo di Posta Elettronica Certificata"},
        {"0203", "eDelivery Network Participant identifier"},
        {"0204", "Leitweg-ID"},
        {"0205", "CODDEST"},
        {"0208", "Numero d'entreprise / ondernemingsnummer / Unternehmensnummer"},
        {"0209", "GS1 identification keys (GLN)"},
        {"0210", "CODICE FISCALE"},
        {"0211", "PARTITA IVA"},
        {"0212", "Finnish Organization Identifier"},
        {"0213", "Finnish Organization Value Add Tax Identifier"},
        {"0215", "Net service ID"},
        {"0216", "OVTcode"},
        {"0217", "The Netherlands Chamber of Commerce and Industry establishment number"},
        {"0218", "Unified registration number (Latvia)"},
        {"0221", "The registered number of the qualified invoice issuer (Japan)"},
        {"0225", "FRCTC ELECTRONIC ADDRESS"},
        {"0230", "National e-Invoicing Framework (Malaysia)"},
        {"0235", "UAE Tax Identification Number (TIN)"},
        {"0240", "Register of legal persons (in French : R\xC3\xA9pertoire des personnes morales)"},
        {"9910", "Hungary VAT number"},
        {"9913", "Business Registers Network"},
        {"9914", "\xC3\x96sterreichische Umsatzsteuer-Identifikationsnummer"},
        {"9915", "\xC3\x96sterreichisches Verwaltungs bzw. Organisationskennzeichen"},
        {"9918", "SOCIETY FOR WORLDWIDE INTERBANK FINANCIAL, TELECOMMUNICATION S.W.I.F.T"},
        {"9919", "Kennziffer des Unternehmensregisters"},
        {"9920", "Agencia Espa\xC3\xB1ola de Administraci\xC3\xB3n Tributaria"},
        {"9922", "Andorra VAT number"},
        {"9923", "Albania VAT number"},
        {"9924", "Bosnia and Herzegovina VAT number"},
        {"9925", "Belgium VAT number"},
        {"9926", "Bulgaria VAT number"},
        {"9927", "Switzerland VAT number"},
        {"9928", "Cyprus VAT number"},
        {"9929", "Czech Republic VAT number"},
        {"9930", "Germany VAT number"},
        {"9931", "Estonia VAT number"},
        {"9932", "United Kingdom VAT number"},
        {"9933", "Greece VAT number"},
        {"9934", "Croatia VAT number"},
        {"9935", "Ireland VAT number"},
        {"9936", "Liechtenstein VAT number"},
        {"9937", "Lithuania VAT number"},
        {"9938", "Luxemburg VAT number"},
        {"9939", "Latvia VAT number"},
        {"9940", "Monaco VAT number"},
        {"9941", "Montenegro VAT number"},
        {"9942", "Macedonia, the former Yugoslav Republic of VAT number"},
        {"9943", "Malta VAT number"},
        {"9944", "Netherlands VAT number"},
        {"9945", "Poland VAT number"},
        {"9946", "Portugal VAT number"},
        {"9947", "Romania VAT number"},
        {"9948", "Serbia VAT number"},
        {"9949", "Slovenia VAT number"},
        {"9950", "Slovakia VAT number"},
        {"9951", "San Marino VAT number"},
        {"9952", "Turkey VAT number"},
        {"9953", "Holy See (Vatican City State) VAT number"},
        {"9957", "French VAT number"},
        {"9959", "Employer Identification Number (EIN, USA)"},
    };
    return map;
}

}  // namespace neska
