// The built-in admission tables: the states, the universities and the course catalogue that stand
// in when the backend cannot list its own. Fallback rows have negative ids, so they are never
// mistaken for the backend's rows (which are above 0).

export type Zone = 'North Central' | 'North East' | 'North West' | 'South East' | 'South South' | 'South West';
export type Ownership = 'federal' | 'state' | 'private';

export interface StateRow {
  name: string;
  capital: string;
  zone: Zone;
}

export interface UniversityRow {
  /** Above 0 from the backend; below 0 for a built-in row. */
  id: number;
  name: string;
  shortName: string;
  /** A `name` of the state table. */
  state: string;
  city: string;
  ownership: Ownership;
}

export interface CourseRow {
  /** Above 0 from the backend; below 0 for a built-in row. */
  id: number;
  name: string;
  slug: string;
  category: string;
}

/** The 36 states and the Federal Capital Territory, in alphabetical order. */
export const NIGERIAN_STATES: readonly StateRow[] = Object.freeze([
  { name: 'Abia', capital: 'Umuahia', zone: 'South East' },
  { name: 'Adamawa', capital: 'Yola', zone: 'North East' },
  { name: 'Akwa Ibom', capital: 'Uyo', zone: 'South South' },
  { name: 'Anambra', capital: 'Awka', zone: 'South East' },
  { name: 'Bauchi', capital: 'Bauchi', zone: 'North East' },
  { name: 'Bayelsa', capital: 'Yenagoa', zone: 'South South' },
  { name: 'Benue', capital: 'Makurdi', zone: 'North Central' },
  { name: 'Borno', capital: 'Maiduguri', zone: 'North East' },
  { name: 'Cross River', capital: 'Calabar', zone: 'South South' },
  { name: 'Delta', capital: 'Asaba', zone: 'South South' },
  { name: 'Ebonyi', capital: 'Abakaliki', zone: 'South East' },
  { name: 'Edo', capital: 'Benin City', zone: 'South South' },
  { name: 'Ekiti', capital: 'Ado-Ekiti', zone: 'South West' },
  { name: 'Enugu', capital: 'Enugu', zone: 'South East' },
  { name: 'Federal Capital Territory', capital: 'Abuja', zone: 'North Central' },
  { name: 'Gombe', capital: 'Gombe', zone: 'North East' },
  { name: 'Imo', capital: 'Owerri', zone: 'South East' },
  { name: 'Jigawa', capital: 'Dutse', zone: 'North West' },
  { name: 'Kaduna', capital: 'Kaduna', zone: 'North West' },
  { name: 'Kano', capital: 'Kano', zone: 'North West' },
  { name: 'Katsina', capital: 'Katsina', zone: 'North West' },
  { name: 'Kebbi', capital: 'Birnin Kebbi', zone: 'North West' },
  { name: 'Kogi', capital: 'Lokoja', zone: 'North Central' },
  { name: 'Kwara', capital: 'Ilorin', zone: 'North Central' },
  { name: 'Lagos', capital: 'Ikeja', zone: 'South West' },
  { name: 'Nasarawa', capital: 'Lafia', zone: 'North Central' },
  { name: 'Niger', capital: 'Minna', zone: 'North Central' },
  { name: 'Ogun', capital: 'Abeokuta', zone: 'South West' },
  { name: 'Ondo', capital: 'Akure', zone: 'South West' },
  { name: 'Osun', capital: 'Osogbo', zone: 'South West' },
  { name: 'Oyo', capital: 'Ibadan', zone: 'South West' },
  { name: 'Plateau', capital: 'Jos', zone: 'North Central' },
  { name: 'Rivers', capital: 'Port Harcourt', zone: 'South South' },
  { name: 'Sokoto', capital: 'Sokoto', zone: 'North West' },
  { name: 'Taraba', capital: 'Jalingo', zone: 'North East' },
  { name: 'Yobe', capital: 'Damaturu', zone: 'North East' },
  { name: 'Zamfara', capital: 'Gusau', zone: 'North West' },
] as const satisfies readonly StateRow[]);

const FCT = 'Federal Capital Territory';

/** The state's name as shown: the capital territory reads "FCT (Abuja)". */
export function displayStateName(name: string): string {
  return name === FCT ? 'FCT (Abuja)' : name;
}

/**
 * Real universities by state, in the order of the state table; within a state the federal ones,
 * then the state-owned, then the private. The backend's seed holds the same rows with ids 1 to 99.
 */
export const FALLBACK_UNIVERSITIES: readonly UniversityRow[] = Object.freeze<UniversityRow[]>([
  // Abia
  { id: -1, name: 'Michael Okpara University of Agriculture, Umudike', shortName: 'MOUAU', state: 'Abia', city: 'Umudike', ownership: 'federal' },
  { id: -2, name: 'Abia State University', shortName: 'ABSU', state: 'Abia', city: 'Uturu', ownership: 'state' },
  // Adamawa
  { id: -3, name: 'Modibbo Adama University, Yola', shortName: 'MAU', state: 'Adamawa', city: 'Yola', ownership: 'federal' },
  { id: -4, name: 'Adamawa State University', shortName: 'ADSU', state: 'Adamawa', city: 'Mubi', ownership: 'state' },
  { id: -5, name: 'American University of Nigeria', shortName: 'AUN', state: 'Adamawa', city: 'Yola', ownership: 'private' },
  // Akwa Ibom
  { id: -6, name: 'University of Uyo', shortName: 'UNIUYO', state: 'Akwa Ibom', city: 'Uyo', ownership: 'federal' },
  { id: -7, name: 'Akwa Ibom State University', shortName: 'AKSU', state: 'Akwa Ibom', city: 'Ikot Akpaden', ownership: 'state' },
  // Anambra
  { id: -8, name: 'Nnamdi Azikiwe University', shortName: 'UNIZIK', state: 'Anambra', city: 'Awka', ownership: 'federal' },
  { id: -9, name: 'Chukwuemeka Odumegwu Ojukwu University', shortName: 'COOU', state: 'Anambra', city: 'Uli', ownership: 'state' },
  // Bauchi
  { id: -10, name: 'Abubakar Tafawa Balewa University', shortName: 'ATBU', state: 'Bauchi', city: 'Bauchi', ownership: 'federal' },
  { id: -11, name: 'Bauchi State University', shortName: 'BASUG', state: 'Bauchi', city: 'Gadau', ownership: 'state' },
  // Bayelsa
  { id: -12, name: 'Federal University Otuoke', shortName: 'FUO', state: 'Bayelsa', city: 'Otuoke', ownership: 'federal' },
  { id: -13, name: 'Niger Delta University', shortName: 'NDU', state: 'Bayelsa', city: 'Wilberforce Island', ownership: 'state' },
  // Benue
  { id: -14, name: 'Joseph Sarwuan Tarka University', shortName: 'JOSTUM', state: 'Benue', city: 'Makurdi', ownership: 'federal' },
  { id: -15, name: 'Benue State University', shortName: 'BSU', state: 'Benue', city: 'Makurdi', ownership: 'state' },
  // Borno
  { id: -16, name: 'University of Maiduguri', shortName: 'UNIMAID', state: 'Borno', city: 'Maiduguri', ownership: 'federal' },
  { id: -17, name: 'Borno State University', shortName: 'BOSU', state: 'Borno', city: 'Maiduguri', ownership: 'state' },
  // Cross River
  { id: -18, name: 'University of Calabar', shortName: 'UNICAL', state: 'Cross River', city: 'Calabar', ownership: 'federal' },
  { id: -19, name: 'University of Cross River State', shortName: 'UNICROSS', state: 'Cross River', city: 'Calabar', ownership: 'state' },
  // Delta
  { id: -20, name: 'Federal University of Petroleum Resources, Effurun', shortName: 'FUPRE', state: 'Delta', city: 'Effurun', ownership: 'federal' },
  { id: -21, name: 'Delta State University', shortName: 'DELSU', state: 'Delta', city: 'Abraka', ownership: 'state' },
  // Ebonyi
  { id: -22, name: 'Alex Ekwueme Federal University, Ndufu-Alike', shortName: 'AE-FUNAI', state: 'Ebonyi', city: 'Ndufu-Alike', ownership: 'federal' },
  { id: -23, name: 'Ebonyi State University', shortName: 'EBSU', state: 'Ebonyi', city: 'Abakaliki', ownership: 'state' },
  // Edo
  { id: -24, name: 'University of Benin', shortName: 'UNIBEN', state: 'Edo', city: 'Benin City', ownership: 'federal' },
  { id: -25, name: 'Ambrose Alli University', shortName: 'AAU', state: 'Edo', city: 'Ekpoma', ownership: 'state' },
  { id: -26, name: 'Igbinedion University', shortName: 'IUO', state: 'Edo', city: 'Okada', ownership: 'private' },
  // Ekiti
  { id: -27, name: 'Federal University Oye-Ekiti', shortName: 'FUOYE', state: 'Ekiti', city: 'Oye-Ekiti', ownership: 'federal' },
  { id: -28, name: 'Ekiti State University', shortName: 'EKSU', state: 'Ekiti', city: 'Ado-Ekiti', ownership: 'state' },
  { id: -29, name: 'Afe Babalola University', shortName: 'ABUAD', state: 'Ekiti', city: 'Ado-Ekiti', ownership: 'private' },
  // Enugu
  { id: -30, name: 'University of Nigeria, Nsukka', shortName: 'UNN', state: 'Enugu', city: 'Nsukka', ownership: 'federal' },
  { id: -31, name: 'Enugu State University of Science and Technology', shortName: 'ESUT', state: 'Enugu', city: 'Enugu', ownership: 'state' },
  { id: -32, name: 'Godfrey Okoye University', shortName: 'GOUNI', state: 'Enugu', city: 'Enugu', ownership: 'private' },
  // Federal Capital Territory
  { id: -33, name: 'University of Abuja', shortName: 'UNIABUJA', state: 'Federal Capital Territory', city: 'Abuja', ownership: 'federal' },
  { id: -34, name: 'Baze University', shortName: 'BAZE', state: 'Federal Capital Territory', city: 'Abuja', ownership: 'private' },
  { id: -35, name: 'Nile University of Nigeria', shortName: 'NUN', state: 'Federal Capital Territory', city: 'Abuja', ownership: 'private' },
  { id: -36, name: 'Veritas University', shortName: 'VUNA', state: 'Federal Capital Territory', city: 'Bwari', ownership: 'private' },
  { id: -37, name: 'African University of Science and Technology', shortName: 'AUST', state: 'Federal Capital Territory', city: 'Abuja', ownership: 'private' },
  // Gombe
  { id: -38, name: 'Federal University of Kashere', shortName: 'FUK', state: 'Gombe', city: 'Kashere', ownership: 'federal' },
  { id: -39, name: 'Gombe State University', shortName: 'GSU', state: 'Gombe', city: 'Gombe', ownership: 'state' },
  // Imo
  { id: -40, name: 'Federal University of Technology, Owerri', shortName: 'FUTO', state: 'Imo', city: 'Owerri', ownership: 'federal' },
  { id: -41, name: 'Imo State University', shortName: 'IMSU', state: 'Imo', city: 'Owerri', ownership: 'state' },
  // Jigawa
  { id: -42, name: 'Federal University Dutse', shortName: 'FUD', state: 'Jigawa', city: 'Dutse', ownership: 'federal' },
  { id: -43, name: 'Sule Lamido University', shortName: 'SLU', state: 'Jigawa', city: 'Kafin Hausa', ownership: 'state' },
  // Kaduna
  { id: -44, name: 'Ahmadu Bello University', shortName: 'ABU', state: 'Kaduna', city: 'Zaria', ownership: 'federal' },
  { id: -45, name: 'Nigerian Defence Academy', shortName: 'NDA', state: 'Kaduna', city: 'Kaduna', ownership: 'federal' },
  { id: -46, name: 'Kaduna State University', shortName: 'KASU', state: 'Kaduna', city: 'Kaduna', ownership: 'state' },
  // Kano
  { id: -47, name: 'Bayero University Kano', shortName: 'BUK', state: 'Kano', city: 'Kano', ownership: 'federal' },
  { id: -48, name: 'Aliko Dangote University of Science and Technology, Wudil', shortName: 'ADUSTECH', state: 'Kano', city: 'Wudil', ownership: 'state' },
  { id: -49, name: 'Yusuf Maitama Sule University', shortName: 'YUMSUK', state: 'Kano', city: 'Kano', ownership: 'state' },
  // Katsina
  { id: -50, name: 'Federal University Dutsin-Ma', shortName: 'FUDMA', state: 'Katsina', city: 'Dutsin-Ma', ownership: 'federal' },
  { id: -51, name: "Umaru Musa Yar'Adua University", shortName: 'UMYU', state: 'Katsina', city: 'Katsina', ownership: 'state' },
  { id: -52, name: 'Al-Qalam University', shortName: 'AUK', state: 'Katsina', city: 'Katsina', ownership: 'private' },
  // Kebbi
  { id: -53, name: 'Federal University Birnin Kebbi', shortName: 'FUBK', state: 'Kebbi', city: 'Birnin Kebbi', ownership: 'federal' },
  { id: -54, name: 'Kebbi State University of Science and Technology', shortName: 'KSUSTA', state: 'Kebbi', city: 'Aliero', ownership: 'state' },
  // Kogi
  { id: -55, name: 'Federal University Lokoja', shortName: 'FUL', state: 'Kogi', city: 'Lokoja', ownership: 'federal' },
  { id: -56, name: 'Prince Abubakar Audu University', shortName: 'PAAU', state: 'Kogi', city: 'Anyigba', ownership: 'state' },
  // Kwara
  { id: -57, name: 'University of Ilorin', shortName: 'UNILORIN', state: 'Kwara', city: 'Ilorin', ownership: 'federal' },
  { id: -58, name: 'Kwara State University', shortName: 'KWASU', state: 'Kwara', city: 'Malete', ownership: 'state' },
  { id: -59, name: 'Landmark University', shortName: 'LMU', state: 'Kwara', city: 'Omu-Aran', ownership: 'private' },
  { id: -60, name: 'Al-Hikmah University', shortName: 'AHU', state: 'Kwara', city: 'Ilorin', ownership: 'private' },
  // Lagos
  { id: -61, name: 'University of Lagos', shortName: 'UNILAG', state: 'Lagos', city: 'Akoka', ownership: 'federal' },
  { id: -62, name: 'Lagos State University', shortName: 'LASU', state: 'Lagos', city: 'Ojo', ownership: 'state' },
  { id: -63, name: 'Pan-Atlantic University', shortName: 'PAU', state: 'Lagos', city: 'Ibeju-Lekki', ownership: 'private' },
  { id: -64, name: 'Caleb University', shortName: 'CUL', state: 'Lagos', city: 'Imota', ownership: 'private' },
  // Nasarawa
  { id: -65, name: 'Federal University of Lafia', shortName: 'FULAFIA', state: 'Nasarawa', city: 'Lafia', ownership: 'federal' },
  { id: -66, name: 'Nasarawa State University', shortName: 'NSUK', state: 'Nasarawa', city: 'Keffi', ownership: 'state' },
  // Niger
  { id: -67, name: 'Federal University of Technology, Minna', shortName: 'FUTMINNA', state: 'Niger', city: 'Minna', ownership: 'federal' },
  { id: -68, name: 'Ibrahim Badamasi Babangida University', shortName: 'IBBU', state: 'Niger', city: 'Lapai', ownership: 'state' },
  // Ogun
  { id: -69, name: 'Federal University of Agriculture, Abeokuta', shortName: 'FUNAAB', state: 'Ogun', city: 'Abeokuta', ownership: 'federal' },
  { id: -70, name: 'Olabisi Onabanjo University', shortName: 'OOU', state: 'Ogun', city: 'Ago-Iwoye', ownership: 'state' },
  { id: -71, name: 'Tai Solarin University of Education', shortName: 'TASUED', state: 'Ogun', city: 'Ijagun', ownership: 'state' },
  { id: -72, name: 'Covenant University', shortName: 'CU', state: 'Ogun', city: 'Ota', ownership: 'private' },
  { id: -73, name: 'Babcock University', shortName: 'BU', state: 'Ogun', city: 'Ilishan-Remo', ownership: 'private' },
  { id: -74, name: 'Crawford University', shortName: 'CRU', state: 'Ogun', city: 'Igbesa', ownership: 'private' },
  // Ondo
  { id: -75, name: 'Federal University of Technology, Akure', shortName: 'FUTA', state: 'Ondo', city: 'Akure', ownership: 'federal' },
  { id: -76, name: 'Adekunle Ajasin University', shortName: 'AAUA', state: 'Ondo', city: 'Akungba-Akoko', ownership: 'state' },
  { id: -77, name: 'Olusegun Agagu University of Science and Technology', shortName: 'OAUSTECH', state: 'Ondo', city: 'Okitipupa', ownership: 'state' },
  // Osun
  { id: -78, name: 'Obafemi Awolowo University', shortName: 'OAU', state: 'Osun', city: 'Ile-Ife', ownership: 'federal' },
  { id: -79, name: 'Osun State University', shortName: 'UNIOSUN', state: 'Osun', city: 'Osogbo', ownership: 'state' },
  { id: -80, name: "Redeemer's University", shortName: 'RUN', state: 'Osun', city: 'Ede', ownership: 'private' },
  { id: -81, name: 'Adeleke University', shortName: 'AU', state: 'Osun', city: 'Ede', ownership: 'private' },
  // Oyo
  { id: -82, name: 'University of Ibadan', shortName: 'UI', state: 'Oyo', city: 'Ibadan', ownership: 'federal' },
  { id: -83, name: 'Ladoke Akintola University of Technology', shortName: 'LAUTECH', state: 'Oyo', city: 'Ogbomoso', ownership: 'state' },
  { id: -84, name: 'Emmanuel Alayande University of Education', shortName: 'EAUED', state: 'Oyo', city: 'Oyo', ownership: 'state' },
  { id: -85, name: 'Lead City University', shortName: 'LCU', state: 'Oyo', city: 'Ibadan', ownership: 'private' },
  { id: -86, name: 'Ajayi Crowther University', shortName: 'ACU', state: 'Oyo', city: 'Oyo', ownership: 'private' },
  // Plateau
  { id: -87, name: 'University of Jos', shortName: 'UNIJOS', state: 'Plateau', city: 'Jos', ownership: 'federal' },
  { id: -88, name: 'Plateau State University', shortName: 'PLASU', state: 'Plateau', city: 'Bokkos', ownership: 'state' },
  // Rivers
  { id: -89, name: 'University of Port Harcourt', shortName: 'UNIPORT', state: 'Rivers', city: 'Port Harcourt', ownership: 'federal' },
  { id: -90, name: 'Rivers State University', shortName: 'RSU', state: 'Rivers', city: 'Port Harcourt', ownership: 'state' },
  { id: -91, name: 'Ignatius Ajuru University of Education', shortName: 'IAUE', state: 'Rivers', city: 'Port Harcourt', ownership: 'state' },
  // Sokoto
  { id: -92, name: 'Usmanu Danfodiyo University', shortName: 'UDUS', state: 'Sokoto', city: 'Sokoto', ownership: 'federal' },
  { id: -93, name: 'Sokoto State University', shortName: 'SSU', state: 'Sokoto', city: 'Sokoto', ownership: 'state' },
  // Taraba
  { id: -94, name: 'Federal University Wukari', shortName: 'FUW', state: 'Taraba', city: 'Wukari', ownership: 'federal' },
  { id: -95, name: 'Taraba State University', shortName: 'TSU', state: 'Taraba', city: 'Jalingo', ownership: 'state' },
  // Yobe
  { id: -96, name: 'Federal University Gashua', shortName: 'FUGASHUA', state: 'Yobe', city: 'Gashua', ownership: 'federal' },
  { id: -97, name: 'Yobe State University', shortName: 'YSU', state: 'Yobe', city: 'Damaturu', ownership: 'state' },
  // Zamfara
  { id: -98, name: 'Federal University Gusau', shortName: 'FUGUS', state: 'Zamfara', city: 'Gusau', ownership: 'federal' },
  { id: -99, name: 'Zamfara State University', shortName: 'ZAMSU', state: 'Zamfara', city: 'Talata Mafara', ownership: 'state' },
]);

/** A course name as a slug: lower case, each run of other characters than letters and digits one "-". */
export function courseSlug(name: string): string {
  return name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
}

const CATALOGUE: readonly (readonly [category: string, names: readonly string[]])[] = [
  [
    'Medicine & Health',
    ['Medicine and Surgery', 'Dentistry', 'Pharmacy', 'Nursing Science', 'Medical Laboratory Science', 'Physiotherapy', 'Radiography', 'Optometry', 'Veterinary Medicine', 'Anatomy', 'Physiology', 'Public Health'],
  ],
  [
    'Engineering & Technology',
    ['Mechanical Engineering', 'Electrical and Electronics Engineering', 'Civil Engineering', 'Chemical Engineering', 'Computer Engineering', 'Petroleum Engineering', 'Agricultural Engineering', 'Mechatronics Engineering', 'Metallurgical and Materials Engineering', 'Biomedical Engineering'],
  ],
  [
    'Sciences',
    ['Computer Science', 'Software Engineering', 'Cyber Security', 'Information Technology', 'Microbiology', 'Biochemistry', 'Industrial Chemistry', 'Chemistry', 'Physics', 'Mathematics', 'Statistics', 'Biology', 'Botany', 'Zoology', 'Geology', 'Geography'],
  ],
  ['Environmental Sciences', ['Architecture', 'Quantity Surveying', 'Estate Management', 'Urban and Regional Planning', 'Building Technology', 'Surveying and Geoinformatics']],
  ['Agriculture', ['Agriculture', 'Agricultural Economics', 'Animal Science', 'Crop Science', 'Food Science and Technology', 'Forestry and Wildlife', 'Fisheries and Aquaculture']],
  ['Law', ['Law']],
  [
    'Social Sciences',
    ['Economics', 'Political Science', 'Sociology', 'Psychology', 'Mass Communication', 'International Relations', 'Public Administration', 'Social Work', 'Criminology and Security Studies'],
  ],
  ['Management Sciences', ['Accounting', 'Business Administration', 'Banking and Finance', 'Marketing', 'Insurance', 'Actuarial Science', 'Entrepreneurship', 'Human Resource Management']],
  [
    'Arts',
    ['English Language', 'English and Literary Studies', 'History and International Studies', 'Philosophy', 'Linguistics', 'Theatre Arts', 'Fine and Applied Arts', 'Music', 'Religious Studies', 'French'],
  ],
  ['Education', ['Education and Economics', 'Education and English Language', 'Education and Mathematics', 'Guidance and Counselling', 'Library and Information Science', 'Human Kinetics and Health Education']],
];

/** The course catalogue, ids -1 to -85 in catalogue order. */
export const FALLBACK_COURSES: readonly CourseRow[] = Object.freeze(
  CATALOGUE.flatMap(([category, names]) => names.map((name) => ({ name, slug: courseSlug(name), category }))).map((course, index) => ({
    id: -(index + 1),
    ...course,
  })),
);

const searchText = (text: string | null | undefined): string => (text ?? '').trim().toLowerCase();

/** The states whose name or capital holds the text; "fct" or "abuja" also finds the capital territory. */
export function searchStates(text: string | null | undefined): StateRow[] {
  const query = searchText(text);
  if (!query) return [...NIGERIAN_STATES];
  return NIGERIAN_STATES.filter(
    (state) => state.name.toLowerCase().includes(query) || state.capital.toLowerCase().includes(query) || (state.name === FCT && 'fct abuja'.includes(query)),
  );
}

/** Whether the row is one of the built-in ones (its id, read as a number, is below 0). */
export function isLocalRow(row: { id: unknown } | null | undefined): boolean {
  return row !== null && row !== undefined && Number(row.id) < 0;
}

export function fallbackUniversitiesInState(state: string): UniversityRow[] {
  return FALLBACK_UNIVERSITIES.filter((university) => university.state === state);
}

/** The built-in universities whose name or short name holds the text; all of them for no text. */
export function searchFallbackUniversities(text: string | null | undefined): UniversityRow[] {
  const query = searchText(text);
  if (!query) return [...FALLBACK_UNIVERSITIES];
  return FALLBACK_UNIVERSITIES.filter((university) => university.name.toLowerCase().includes(query) || university.shortName.toLowerCase().includes(query));
}

/** The built-in courses whose name holds the text; the whole catalogue for no text. */
export function searchFallbackCourses(text: string | null | undefined): CourseRow[] {
  const query = searchText(text);
  if (!query) return [...FALLBACK_COURSES];
  return FALLBACK_COURSES.filter((course) => course.name.toLowerCase().includes(query));
}
