// Admission data: universities by state, the course catalogue, which courses each university
// lists, and cut-off marks. The marks are made up for development, so every one is
// "unverified" and says so in its source; some listed pairs have none.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "seed/bank.hpp"

namespace {

// One row of the universities table. Its position in kUniversities plus one becomes its id, and
// its ownership text ("federal", "state" or "private") shifts its illustrative marks in
// list_courses.
struct University {
    const char* name;
    const char* short_name;
    const char* state;
    const char* city;
    const char* ownership;
};

// Grouped by state in the order of the state table; federal, then state, then private.
const std::vector<University> kUniversities = {
    {"Michael Okpara University of Agriculture, Umudike", "MOUAU", "Abia", "Umudike", "federal"},
    {"Abia State University", "ABSU", "Abia", "Uturu", "state"},
    {"Modibbo Adama University, Yola", "MAU", "Adamawa", "Yola", "federal"},
    {"Adamawa State University", "ADSU", "Adamawa", "Mubi", "state"},
    {"American University of Nigeria", "AUN", "Adamawa", "Yola", "private"},
    {"University of Uyo", "UNIUYO", "Akwa Ibom", "Uyo", "federal"},
    {"Akwa Ibom State University", "AKSU", "Akwa Ibom", "Ikot Akpaden", "state"},
    {"Nnamdi Azikiwe University", "UNIZIK", "Anambra", "Awka", "federal"},
    {"Chukwuemeka Odumegwu Ojukwu University", "COOU", "Anambra", "Uli", "state"},
    {"Abubakar Tafawa Balewa University", "ATBU", "Bauchi", "Bauchi", "federal"},
    {"Bauchi State University", "BASUG", "Bauchi", "Gadau", "state"},
    {"Federal University Otuoke", "FUO", "Bayelsa", "Otuoke", "federal"},
    {"Niger Delta University", "NDU", "Bayelsa", "Wilberforce Island", "state"},
    {"Joseph Sarwuan Tarka University", "JOSTUM", "Benue", "Makurdi", "federal"},
    {"Benue State University", "BSU", "Benue", "Makurdi", "state"},
    {"University of Maiduguri", "UNIMAID", "Borno", "Maiduguri", "federal"},
    {"Borno State University", "BOSU", "Borno", "Maiduguri", "state"},
    {"University of Calabar", "UNICAL", "Cross River", "Calabar", "federal"},
    {"University of Cross River State", "UNICROSS", "Cross River", "Calabar", "state"},
    {"Federal University of Petroleum Resources, Effurun", "FUPRE", "Delta", "Effurun", "federal"},
    {"Delta State University", "DELSU", "Delta", "Abraka", "state"},
    {"Alex Ekwueme Federal University, Ndufu-Alike", "AE-FUNAI", "Ebonyi", "Ndufu-Alike",
     "federal"},
    {"Ebonyi State University", "EBSU", "Ebonyi", "Abakaliki", "state"},
    {"University of Benin", "UNIBEN", "Edo", "Benin City", "federal"},
    {"Ambrose Alli University", "AAU", "Edo", "Ekpoma", "state"},
    {"Igbinedion University", "IUO", "Edo", "Okada", "private"},
    {"Federal University Oye-Ekiti", "FUOYE", "Ekiti", "Oye-Ekiti", "federal"},
    {"Ekiti State University", "EKSU", "Ekiti", "Ado-Ekiti", "state"},
    {"Afe Babalola University", "ABUAD", "Ekiti", "Ado-Ekiti", "private"},
    {"University of Nigeria, Nsukka", "UNN", "Enugu", "Nsukka", "federal"},
    {"Enugu State University of Science and Technology", "ESUT", "Enugu", "Enugu", "state"},
    {"Godfrey Okoye University", "GOUNI", "Enugu", "Enugu", "private"},
    {"University of Abuja", "UNIABUJA", "Federal Capital Territory", "Abuja", "federal"},
    {"Baze University", "BAZE", "Federal Capital Territory", "Abuja", "private"},
    {"Nile University of Nigeria", "NUN", "Federal Capital Territory", "Abuja", "private"},
    {"Veritas University", "VUNA", "Federal Capital Territory", "Bwari", "private"},
    {"African University of Science and Technology", "AUST", "Federal Capital Territory", "Abuja",
     "private"},
    {"Federal University of Kashere", "FUK", "Gombe", "Kashere", "federal"},
    {"Gombe State University", "GSU", "Gombe", "Gombe", "state"},
    {"Federal University of Technology, Owerri", "FUTO", "Imo", "Owerri", "federal"},
    {"Imo State University", "IMSU", "Imo", "Owerri", "state"},
    {"Federal University Dutse", "FUD", "Jigawa", "Dutse", "federal"},
    {"Sule Lamido University", "SLU", "Jigawa", "Kafin Hausa", "state"},
    {"Ahmadu Bello University", "ABU", "Kaduna", "Zaria", "federal"},
    {"Nigerian Defence Academy", "NDA", "Kaduna", "Kaduna", "federal"},
    {"Kaduna State University", "KASU", "Kaduna", "Kaduna", "state"},
    {"Bayero University Kano", "BUK", "Kano", "Kano", "federal"},
    {"Aliko Dangote University of Science and Technology, Wudil", "ADUSTECH", "Kano", "Wudil",
     "state"},
    {"Yusuf Maitama Sule University", "YUMSUK", "Kano", "Kano", "state"},
    {"Federal University Dutsin-Ma", "FUDMA", "Katsina", "Dutsin-Ma", "federal"},
    {"Umaru Musa Yar'Adua University", "UMYU", "Katsina", "Katsina", "state"},
    {"Al-Qalam University", "AUK", "Katsina", "Katsina", "private"},
    {"Federal University Birnin Kebbi", "FUBK", "Kebbi", "Birnin Kebbi", "federal"},
    {"Kebbi State University of Science and Technology", "KSUSTA", "Kebbi", "Aliero", "state"},
    {"Federal University Lokoja", "FUL", "Kogi", "Lokoja", "federal"},
    {"Prince Abubakar Audu University", "PAAU", "Kogi", "Anyigba", "state"},
    {"University of Ilorin", "UNILORIN", "Kwara", "Ilorin", "federal"},
    {"Kwara State University", "KWASU", "Kwara", "Malete", "state"},
    {"Landmark University", "LMU", "Kwara", "Omu-Aran", "private"},
    {"Al-Hikmah University", "AHU", "Kwara", "Ilorin", "private"},
    {"University of Lagos", "UNILAG", "Lagos", "Akoka", "federal"},
    {"Lagos State University", "LASU", "Lagos", "Ojo", "state"},
    {"Pan-Atlantic University", "PAU", "Lagos", "Ibeju-Lekki", "private"},
    {"Caleb University", "CUL", "Lagos", "Imota", "private"},
    {"Federal University of Lafia", "FULAFIA", "Nasarawa", "Lafia", "federal"},
    {"Nasarawa State University", "NSUK", "Nasarawa", "Keffi", "state"},
    {"Federal University of Technology, Minna", "FUTMINNA", "Niger", "Minna", "federal"},
    {"Ibrahim Badamasi Babangida University", "IBBU", "Niger", "Lapai", "state"},
    {"Federal University of Agriculture, Abeokuta", "FUNAAB", "Ogun", "Abeokuta", "federal"},
    {"Olabisi Onabanjo University", "OOU", "Ogun", "Ago-Iwoye", "state"},
    {"Tai Solarin University of Education", "TASUED", "Ogun", "Ijagun", "state"},
    {"Covenant University", "CU", "Ogun", "Ota", "private"},
    {"Babcock University", "BU", "Ogun", "Ilishan-Remo", "private"},
    {"Crawford University", "CRU", "Ogun", "Igbesa", "private"},
    {"Federal University of Technology, Akure", "FUTA", "Ondo", "Akure", "federal"},
    {"Adekunle Ajasin University", "AAUA", "Ondo", "Akungba-Akoko", "state"},
    {"Olusegun Agagu University of Science and Technology", "OAUSTECH", "Ondo", "Okitipupa",
     "state"},
    {"Obafemi Awolowo University", "OAU", "Osun", "Ile-Ife", "federal"},
    {"Osun State University", "UNIOSUN", "Osun", "Osogbo", "state"},
    {"Redeemer's University", "RUN", "Osun", "Ede", "private"},
    {"Adeleke University", "AU", "Osun", "Ede", "private"},
    {"University of Ibadan", "UI", "Oyo", "Ibadan", "federal"},
    {"Ladoke Akintola University of Technology", "LAUTECH", "Oyo", "Ogbomoso", "state"},
    {"Emmanuel Alayande University of Education", "EAUED", "Oyo", "Oyo", "state"},
    {"Lead City University", "LCU", "Oyo", "Ibadan", "private"},
    {"Ajayi Crowther University", "ACU", "Oyo", "Oyo", "private"},
    {"University of Jos", "UNIJOS", "Plateau", "Jos", "federal"},
    {"Plateau State University", "PLASU", "Plateau", "Bokkos", "state"},
    {"University of Port Harcourt", "UNIPORT", "Rivers", "Port Harcourt", "federal"},
    {"Rivers State University", "RSU", "Rivers", "Port Harcourt", "state"},
    {"Ignatius Ajuru University of Education", "IAUE", "Rivers", "Port Harcourt", "state"},
    {"Usmanu Danfodiyo University", "UDUS", "Sokoto", "Sokoto", "federal"},
    {"Sokoto State University", "SSU", "Sokoto", "Sokoto", "state"},
    {"Federal University Wukari", "FUW", "Taraba", "Wukari", "federal"},
    {"Taraba State University", "TSU", "Taraba", "Jalingo", "state"},
    {"Federal University Gashua", "FUGASHUA", "Yobe", "Gashua", "federal"},
    {"Yobe State University", "YSU", "Yobe", "Damaturu", "state"},
    {"Federal University Gusau", "FUGUS", "Zamfara", "Gusau", "federal"},
    {"Zamfara State University", "ZAMSU", "Zamfara", "Talata Mafara", "state"},
};

// A group of courses sharing one base mark. Courses get ids from their position across the whole
// catalogue, counted from 1, so seed_admission_if_empty and list_courses must walk kCatalogue in
// the same order; reordering or inserting a course changes which id names which course.
struct Category {
    const char* name;
    int base_mark;  // typical UTME cut-off of the category in these illustrative figures
    std::vector<const char*> courses;
};

// The order fixes the course ids: Medicine and Surgery is 1, the twelve health courses take 1 to
// 12, and Law, after 12 + 10 + 16 + 6 + 7 courses, is 52. The 85 courses end with the Education
// group at 80 to 85.
const std::vector<Category> kCatalogue = {
    {"Medicine & Health",
     270,
     {"Medicine and Surgery", "Dentistry", "Pharmacy", "Nursing Science",
      "Medical Laboratory Science", "Physiotherapy", "Radiography", "Optometry",
      "Veterinary Medicine", "Anatomy", "Physiology", "Public Health"}},
    {"Engineering & Technology",
     240,
     {"Mechanical Engineering", "Electrical and Electronics Engineering", "Civil Engineering",
      "Chemical Engineering", "Computer Engineering", "Petroleum Engineering",
      "Agricultural Engineering", "Mechatronics Engineering",
      "Metallurgical and Materials Engineering", "Biomedical Engineering"}},
    {"Sciences",
     220,
     {"Computer Science", "Software Engineering", "Cyber Security", "Information Technology",
      "Microbiology", "Biochemistry", "Industrial Chemistry", "Chemistry", "Physics", "Mathematics",
      "Statistics", "Biology", "Botany", "Zoology", "Geology", "Geography"}},
    {"Environmental Sciences",
     215,
     {"Architecture", "Quantity Surveying", "Estate Management", "Urban and Regional Planning",
      "Building Technology", "Surveying and Geoinformatics"}},
    {"Agriculture",
     190,
     {"Agriculture", "Agricultural Economics", "Animal Science", "Crop Science",
      "Food Science and Technology", "Forestry and Wildlife", "Fisheries and Aquaculture"}},
    {"Law", 260, {"Law"}},
    {"Social Sciences",
     225,
     {"Economics", "Political Science", "Sociology", "Psychology", "Mass Communication",
      "International Relations", "Public Administration", "Social Work",
      "Criminology and Security Studies"}},
    {"Management Sciences",
     220,
     {"Accounting", "Business Administration", "Banking and Finance", "Marketing", "Insurance",
      "Actuarial Science", "Entrepreneurship", "Human Resource Management"}},
    {"Arts",
     200,
     {"English Language", "English and Literary Studies", "History and International Studies",
      "Philosophy", "Linguistics", "Theatre Arts", "Fine and Applied Arts", "Music",
      "Religious Studies", "French"}},
    {"Education",
     180,
     {"Education and Economics", "Education and English Language", "Education and Mathematics",
      "Guidance and Counselling", "Library and Information Science",
      "Human Kinetics and Health Education"}},
};

// Lower-cases ASCII letters and keeps digits; every run of other characters, spaces and
// punctuation alike, becomes one dash. "Medical Laboratory Science" gives
// "medical-laboratory-science". Bytes outside ASCII count as separators.
std::string slug_of(const std::string& name) {
    std::string out;
    bool dash = false;
    for (char c : name) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) {
            // The dash is written only when the next kept character arrives and out already holds
            // something, so separators before the first or after the last kept character leave no
            // dash.
            if (dash && !out.empty()) {
                out += '-';
            }
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            dash = false;
        } else {
            dash = true;
        }
    }
    return out;
}

// A small deterministic mix so that the seed is the same on every machine.
unsigned mix(unsigned a, unsigned b) {
    // Both inputs are multiplied and folded together, then shifted and multiplied again so that
    // neighbouring pairs give unrelated bits. Unsigned overflow wraps by the language's rules, so
    // these products are well defined.
    unsigned h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// A university of education teaches education and the subjects its graduates teach; every
// other university here lists the whole catalogue, so no course a student looks for is missing.
bool lists_category(const University& u, const Category& cat) {
    // The restricted list goes only to names that contain the exact, case-sensitive phrase
    // "University of Education"; three entries of kUniversities do.
    if (std::string_view(u.name).find("University of Education") == std::string_view::npos) {
        return true;
    }
    // Five of the ten categories stay. Medicine & Health, Engineering & Technology, Environmental
    // Sciences, Agriculture and Law are left out.
    const std::string_view name = cat.name;
    return name == "Education" || name == "Arts" || name == "Social Sciences" ||
           name == "Sciences" || name == "Management Sciences";
}

// Lists each university's courses with their illustrative marks. Pairs already listed keep
// their marks, so a database seeded by an earlier build gains the courses it lacked and keeps
// everything else. Answers the number of pairs added.
int list_courses(db::Connection& c) {
    // OR IGNORE turns a repeated pair into a no-op instead of an error, which is what lets this
    // run against a database listed earlier. The cut-off insert uses it for the same reason.
    auto add_uc = c.prepare(
        "INSERT OR IGNORE INTO university_courses (university_id, course_id) VALUES (?, ?)");
    auto add_cut = c.prepare(
        "INSERT OR IGNORE INTO cutoffs (university_id, course_id, year, status, jamb_cutoff, "
        "post_utme_cutoff, aggregate_cutoff, source_name, source_url) VALUES (?, ?, ?, ?, ?, ?, "
        "?, ?, NULL)");
    // The same source text is bound to every mark, so each cut-off row says it was made up.
    const std::string source = kIllustrativeSource;
    int added = 0;
    // University ids are position plus one, the same ids seed_admission_if_empty gives them.
    for (std::size_t u = 0; u < kUniversities.size(); ++u) {
        const std::string ownership = kUniversities[u].ownership;
        // k counts courses across the whole catalogue, so k + 1 is the course id. It must advance
        // for unlisted categories too, which is why the skip sits inside the inner loop instead of
        // skipping the whole category.
        std::size_t k = 0;
        for (const auto& cat : kCatalogue) {
            const bool listed = lists_category(kUniversities[u], cat);
            for (std::size_t i = 0; i < cat.courses.size(); ++i, ++k) {
                if (!listed) {
                    continue;
                }
                // The hash depends only on the two ids, so a pair gets the same mark, and the same
                // choice of mark or no mark, on every run.
                const unsigned h = mix(static_cast<unsigned>(u + 1), static_cast<unsigned>(k + 1));
                const auto uid = static_cast<std::int64_t>(u + 1);
                const auto cid = static_cast<std::int64_t>(k + 1);
                // Each statement is prepared once and reset before every rebind so that it can run
                // again.
                add_uc.reset();
                add_uc.bind_all({uid, cid}).run();
                // No row changed means the pair was already listed: it keeps whatever marks it has
                // and is not counted.
                if (c.changes() == 0) {
                    continue;
                }
                ++added;
                // When (h >> 8) % 10 is 0, one value in ten, the pair is listed but gets no
                // cut-off row at all.
                if ((h >> 8) % 10 == 0) {
                    continue;  // no mark for this pair: "unavailable"
                }
                // Higher bits give an offset of 0 to 24, so the mark lands between base - 8 and
                // base + 16 before ownership; federal adds 10 and private takes 15. Example:
                // Sciences (220) with (h >> 12) % 25 = 13 at a federal university gives 220 + 13 -
                // 8 + 10 = 235.
                int mark = cat.base_mark + static_cast<int>((h >> 12) % 25) - 8;
                mark += ownership == "federal" ? 10 : ownership == "private" ? -15 : 0;
                // Clamped to 160..320. Education at a private university can reach 180 - 8 - 15 =
                // 157, which becomes 160.
                mark = std::max(160, std::min(320, mark));
                // The post-UTME mark rises one point for every four UTME points above 160, by
                // integer division: 235 gives 50 + 75 / 4 = 68.
                const int post_utme = std::min(100, 50 + (mark - 160) / 4);
                // The UTME mark scaled to at most 40, plus half the post-UTME mark: 235 / 8 + 68 /
                // 2 = 29.375 + 34 = 63.375.
                const double aggregate = (mark / 8.0 + post_utme / 2.0);
                add_cut.reset();
                // The aggregate is truncated, not rounded, to one decimal, so 63.375 is stored as
                // 63.3. The source URL stays NULL.
                add_cut
                    .bind_all({uid, cid, std::int64_t{2025}, "unverified", std::int64_t{mark},
                               std::int64_t{post_utme},
                               static_cast<double>(static_cast<int>(aggregate * 10)) / 10.0,
                               source})
                    .run();
            }
        }
    }
    // Counts newly listed pairs, whether or not they got a mark.
    return added;
}

}  // namespace

// Universities and courses are written only when the universities table is empty, with explicit
// ids 1, 2 and so on in table order, because list_courses derives the same ids from positions.
// list_courses then runs in every case, so a database seeded earlier still gains its missing
// pairs. The result is true when the tables were seeded or any pair was added.
bool seed_admission_if_empty(db::Connection& c) {
    db::Transaction t(c);
    auto count = c.prepare("SELECT COUNT(*) FROM universities");
    count.step();
    // Only the universities count decides, and the courses are written under the same decision.
    const bool empty = count.integer(0) == 0;
    if (empty) {
        auto add_u = c.prepare(
            "INSERT INTO universities (id, name, short_name, state, city, ownership) VALUES (?, "
            "?, ?, ?, ?, ?)");
        for (std::size_t i = 0; i < kUniversities.size(); ++i) {
            const auto& u = kUniversities[i];
            add_u.reset();
            add_u
                .bind_all({static_cast<std::int64_t>(i + 1), u.name, u.short_name, u.state, u.city,
                           u.ownership})
                .run();
        }
        auto add_c =
            c.prepare("INSERT INTO courses (id, name, slug, category) VALUES (?, ?, ?, ?)");
        // Pre-incremented, so the first course gets id 1, matching k + 1 in list_courses.
        std::int64_t course_id = 0;
        for (const auto& cat : kCatalogue) {
            for (const char* name : cat.courses) {
                add_c.reset();
                // The slug is derived from the name, and the category's name is stored as text on
                // each course.
                add_c.bind_all({++course_id, name, slug_of(name), cat.name}).run();
            }
        }
    }
    const int added = list_courses(c);
    t.commit();
    return empty || added > 0;
}
