#include "support/signing_key.h"

namespace Fuzz {
namespace {

using namespace Saml::Xml::Security;

// Made for fuzzing and known to everybody: 1024 bits, since a signature is made for nearly every
// input. Nothing may ever trust it. The certificate is valid to the end of 2099.
constexpr char kCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIB1TCCAT6gAwIBAgIBATANBgkqhkiG9w0BAQsFADAXMRUwEwYDVQQDDAxGdXp6\n"
    "aW5nIG9ubHkwIBcNMDAwMTAxMDAwMDAwWhgPMjA5OTEyMzEyMzU5NTlaMBcxFTAT\n"
    "BgNVBAMMDEZ1enppbmcgb25seTCBnzANBgkqhkiG9w0BAQEFAAOBjQAwgYkCgYEA\n"
    "nPo43O5BBuR7//FyrFvTubFMkbLl/KvnaZRhBP+mIsVHDFHEsEER6IqafL7OASE1\n"
    "q7lidn8zSuew9eEhf1AKk0JkFNFFsmPetoZsjvqdgv8rIVyN7bNKL1vsWut2HpJr\n"
    "Q41ew6UMQX8tuAiQSSEbtiRVlEJOBdGKCbj8rAx1PmcCAwEAAaMvMC0wDAYDVR0T\n"
    "AQH/BAIwADAdBgNVHQ4EFgQUY28JAiO3rPWI+3Q3oQ5FqGtjCGMwDQYJKoZIhvcN\n"
    "AQELBQADgYEAllsN8wcvYuOPRuvuOl7YI9dgZ/9LsfATOUgmf3M12hnVyIjzRzCl\n"
    "Lth1XgYDRkQUMP/D/mdC5vjiV9lcuR7hlug/mi9NtZE97GLhS692yb/gy6DLojMZ\n"
    "BC/h+Sic9pzq5s15Z88xUiCfQESu33vsWP1Y5gxsFu57YMHE2/5Qlxs=\n"
    "-----END CERTIFICATE-----\n";
constexpr char kPrivateKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdwIBADANBgkqhkiG9w0BAQEFAASCAmEwggJdAgEAAoGBAJz6ONzuQQbke//x\n"
    "cqxb07mxTJGy5fyr52mUYQT/piLFRwxRxLBBEeiKmny+zgEhNau5YnZ/M0rnsPXh\n"
    "IX9QCpNCZBTRRbJj3raGbI76nYL/KyFcje2zSi9b7Frrdh6Sa0ONXsOlDEF/LbgI\n"
    "kEkhG7YkVZRCTgXRigm4/KwMdT5nAgMBAAECgYEAkJAXQc7gb7qHP2NZ2cUPLNlM\n"
    "zHjWOGUPTjnpRzMwCqFnFr9OxYqHNYI/V1ZYXM36oVSuirYFxJuuaiGUOay6rwVR\n"
    "eoEJwVV+CuTTNkvplMDAP60Xv234DA7inFu+ygsdSqYwNBIJuUYsIaQZH854Zk4v\n"
    "bHNFsgImdIk66vRbiOECQQDQ2KYXC3QVBroIUmNa2niBMd+SDkZDG0UFXgDQQJ/Z\n"
    "FYAyLQn20BLKTGB8BK0tNQjOGU4mPOr3hB1j6mC+CHtvAkEAwGuLbJiM6tHpHx95\n"
    "5yy240+J5KndWcXMhh518Dx8c2sq3Oq+neoEK/zwW33kYnz/YE5mYrTcWPTebfa2\n"
    "1+/QiQJACLgCtxOTVQ1i1tYZr8FPJpWeb8qIxGRvDTpPbmJEShvLrkyTDerB3hAy\n"
    "Nvs6/5gnNfN4f8ArTwoE8Bbo0wYnoQJAPfckKi+iSciZi0VGq5SxvNgTbwjo2I0j\n"
    "RRmwH1JLPZwIbKZIBnCjMUs+WChdkP3x+6Cjxiu6Pgd1TfJChZ2cCQJBAMEePM2/\n"
    "TxSpby/3KMMADbC3Du3dcFbiTf4KmwlV2mtLq2MacCNbDpXiZ7IyzqiSEXVzxSaH\n"
    "00hFwfs1fIzTT7E=\n"
    "-----END PRIVATE KEY-----\n";

}  // namespace

Saml::ByteBlob PrivateKey() {
    Saml::ByteBlob der;
    PrivateKeyPEMToBlob(kPrivateKey, der);
    return der;
}

Saml::ByteBlob Certificate() {
    Saml::ByteBlob der;
    CertificatePEMToBlob(kCertificate, der);
    return der;
}

KeyInfoResolver& TrustingTheSigner() {
    static const auto resolver = [] {
        boost::intrusive_ptr<KeyInfoResolver> created;
        CreateTrustChainKeyResolver({Certificate()}, created);
        return created;
    }();
    return *resolver;
}

}  // namespace Fuzz
